#!/usr/bin/env python3
"""Holds statements of the user documentation that no example runs to what
makensis and the tool do.

    check_claims.py VORNELIX_TOOL DOCS_FOLDER

- Every NSIS snippet of the README, the quick starts and the recipes says
  "Unicode true" or "Unicode false" (a script that says neither gets the
  default of its makensis build), and one with a character outside the
  Basic Multilingual Plane says "Unicode true": an ANSI installer never
  holds it. The recipes' include files are exempt; the snippet that uses
  them says it.
- The default target of this machine's makensis is the one README.md and
  ansi.md name for it, and no document says that a script without
  "Unicode true" builds an ANSI installer.
- The Chinese quick start names what an author meets next (each as a
  checked example where it is a result, which the NSIS recipe run checks)
  and no longer says that any character outside Base64 gives "".
- compile-time.md: relative names start from the script's folder without
  /NOCD and from makensis's own with it; a name holding '"' written in
  backticks stops the compile with the message the document quotes.
- exports.md dates the key refusal to the version whose change log
  section brought it. CHANGELOG.md's newest section is the version of
  project() in CMakeLists.txt, it keeps nothing under "Unreleased", and
  the README's and the quick start's Upgrading sections tell the step to
  each of its versions after the first.
"""
import os
import re
import subprocess
import sys
import tempfile

from doc_blocks import Tally, all_blocks

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
INCLUDE = os.path.join(ROOT, "nsis", "Include")
UNICODE_LINE = re.compile(r"^\s*Unicode\s+(true|false)\s*(;.*)?$")

tally = Tally()
verdict = tally.verdict


def snippet_docs(folder):
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))
            if name == "README.md" or name.startswith("quick-start") or name == "recipes.md"]


def check_unicode_lines(folder):
    for path in snippet_docs(folder):
        for language, first, lines, marker in all_blocks(path):
            if language != "nsis" or (marker or "").startswith("recipe:"):
                continue
            where = "%s:%d" % (os.path.basename(path), first)
            said = [UNICODE_LINE.match(line).group(1) for line in lines if UNICODE_LINE.match(line)]
            verdict(len(said) == 1, "%s: an NSIS snippet says Unicode true or Unicode false once"
                    % where, "it says %s" % (said or "neither"))
            outside = any(ord(c) > 0xFFFF for line in lines for c in line)
            if outside:
                verdict(said == ["true"], "%s: a snippet with a character outside the BMP is"
                        " for a Unicode installer" % where)


def makensis(script, *options, cwd=None):
    run = subprocess.run(["makensis", "-V4", *options, script], cwd=cwd, capture_output=True)
    return run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace")


def paragraphs(path):
    """The paragraphs of a document, each list item one of its own, as lines
    joined by a space."""
    text = open(path, encoding="utf-8").read()
    items = re.split(r"\n\s*\n|\n(?=\s*[-*] )", text)
    return [" ".join(p.split("\n")) for p in items]


def check_default_target(folder, work):
    script = os.path.join(work, "default.nsi")
    with open(script, "w") as f:
        f.write('OutFile "default.exe"\nRequestExecutionLevel user\nSection\nSectionEnd\n')
    status, output = makensis(script)
    target = re.search(r"writing output \(([\w-]+)\)", output)
    verdict(status == 0 and target, "makensis builds a script without a Unicode line", output[-500:])
    if not target:
        return
    for name in ("README.md", "ansi.md"):
        named = any("default" in p and "`Unicode`" in p and target.group(1) in p
                    for p in paragraphs(os.path.join(folder, name)))
        verdict(named, "%s names %s as this makensis's default, in the paragraph on the Unicode"
                " line" % (name, target.group(1)))
    old = re.compile(r"without\s+`Unicode true`|不写\s*`Unicode true`\s*的脚本生成的是",
                     re.IGNORECASE)
    documents = [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith(".md")]
    for path in documents + [os.path.join(ROOT, "README.md"), os.path.join(ROOT, "CHANGELOG.md")]:
        text = open(path, encoding="utf-8").read()
        verdict(not old.search(text), "%s says a script without Unicode true builds an ANSI"
                " installer" % os.path.relpath(path, ROOT))


# What a Chinese author meets next, each as words that one paragraph (or
# checked block) of the quick start must hold together.
QUICK_START_TOPICS = [
    ("decoding stops at a character outside Base64, after whole blocks",
     ['"vU0K9dxgUsvY7RDh0kUIRQ== abc" "key"', "; $1 = secret"]),
    ("UrlEncode and GbkToUtf8 results are cut at 1023 units", ["UrlEncode", "GbkToUtf8", "1023"]),
    ("Utf8ToGbk gives ? where the carrier is not UTF-8", ["${Vornelix_Utf8ToGbk}", "; $0 = ?"]),
    ("a best-fit substitute comes back changed", ['"x²"', "; $0 = x2"]),
    ("the compile-time macro with the zip beside a project on Linux",
     ["Linux", "PATH", "VORNELIX_TOOL", "VornelixEncryptFile"]),
]


def check_quick_start(folder):
    path = os.path.join(folder, "quick-start.zh-CN.md")
    held = paragraphs(path)
    for topic, words in QUICK_START_TOPICS:
        verdict(any(all(w in p for w in words) for p in held), "the quick start tells: " + topic,
                "no paragraph holds all of %s" % words)
    text = open(path, encoding="utf-8").read().replace("\n", "")
    verdict(not re.search(r"含有\s*Base64\s*以外的字符）：\s*`AES_ECB_128_Decrypt`\s*返回", text),
            "the quick start says any character outside Base64 gives \"\"")


def check_compile_time(folder, tool, work):
    doc = open(os.path.join(folder, "compile-time.md"), encoding="utf-8").read()
    head = ('Unicode true\nOutFile "out.exe"\nRequestExecutionLevel user\n'
            '!define VORNELIX_TOOL "%s"\n!addincludedir "%s"\n!include "Vornelix.nsh"\n'
            % (os.path.abspath(tool), INCLUDE))
    # Relative names: the script's folder without /NOCD, the current one with it.
    here, there = os.path.join(work, "started-here"), os.path.join(work, "script-folder")
    for folder_, value in ((here, "here"), (there, "there")):
        os.makedirs(folder_, exist_ok=True)
        for name, text in (("value.txt", value), ("key.txt", "key")):
            with open(os.path.join(folder_, name), "w") as f:
                f.write(text)
    script = os.path.join(there, "names.nsi")
    with open(script, "w") as f:
        f.write(head + '!insertmacro VornelixEncryptFile SECRET "value.txt" "key.txt"\n'
                '!echo "SECRET=${SECRET}"\nSection\nSectionEnd\n')
    for options, value in (((), "there"), (("-NOCD",), "here")):
        want = subprocess.run([tool, "encrypt", "--no-newline"], input=value.encode(),
                              env=dict(os.environ, VORNELIX_KEY="key"), capture_output=True)
        status, output = makensis(script, *options, cwd=here)
        verdict(status == 0 and ("SECRET=" + want.stdout.decode()) in output,
                "VornelixEncryptFile %s reads the files of the %s folder"
                % (" ".join(options) or "without -NOCD", "current" if options else "script's"),
                output[-400:])
    verdict("/NOCD" in doc, "compile-time.md says relative names depend on /NOCD")
    # A double quote in a name, in backticks.
    script = os.path.join(work, "quote.nsi")
    with open(script, "w") as f:
        f.write(head + '!insertmacro VornelixEncryptFile SECRET `a"b.txt` `key.txt`\n'
                'Section\nSectionEnd\n')
    status, output = makensis(script)
    message = [line for line in output.splitlines() if "parameter(s), passed" in line]
    verdict(status != 0 and message and message[0].strip() in doc,
            "compile-time.md quotes makensis's message for a name holding a double quote",
            "makensis said %s" % (message or output[-300:]))


def check_upgrading(folder):
    """Every version after the first has its step in both Upgrading
    sections, and the change log keeps nothing under "Unreleased"."""
    log = open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8").read()
    versions = re.findall(r"^## (\d+\.\d+\.\d+)\s*$", log, re.MULTILINE)
    verdict(len(versions) >= 2 and not re.search(r"^## .*Unreleased", log, re.MULTILINE | re.I),
            "CHANGELOG.md has one section per version and none for unreleased changes",
            "versions %s" % versions)
    project = re.search(r"^project\(Vornelix VERSION ([0-9.]+)",
                        open(os.path.join(ROOT, "CMakeLists.txt")).read(), re.MULTILINE)
    verdict(versions and project and versions[0] == project.group(1),
            "CHANGELOG.md's newest section is the version the binaries say",
            "%s against project() %s" % (versions[:1], project and project.group(1)))
    for name, section, step in (("README.md", "## Upgrading", r"### From [^\n]*\b%s\b"),
                                ("quick-start.zh-CN.md", "## 升级", r"升到 %s")):
        text = open(os.path.join(folder, name), encoding="utf-8").read()
        part = text[text.find(section):] if section in text else ""
        part = part[:part.find("\n## ", 1)] if "\n## " in part[1:] else part
        for version in versions[:-1]:
            verdict(re.search(step % re.escape(version), part), "%s's %s tells the step to %s"
                    % (name, section[3:], version))


def check_key_refusal_dated(folder):
    """exports.md names the version that brought the key refusal, as the
    change log does, and each version before it as taking such a key for
    no key."""
    log = " ".join(open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8").read().split())
    sections = re.split(r" ## (\d+\.\d+\.\d+) ", log)
    versions = sections[1::2]
    brought = [v for v, text in zip(versions, sections[2::2]) if "taken for no key" in text]
    verdict(len(brought) == 1, "the change log has one version that brought the key refusal",
            str(brought))
    if len(brought) != 1:
        return
    before = versions[versions.index(brought[0]) + 1:]
    told = [p for p in paragraphs(os.path.join(folder, "exports.md")) if "for no key" in p]
    missing = [v for v in before + brought if not any(v in p for p in told)]
    verdict(told and not missing, "exports.md dates the key refusal to %s, after %s"
            % (brought[0], ", ".join(before)), "it does not name %s" % missing)


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        check_unicode_lines(folder)
        check_default_target(folder, work)
        check_quick_start(folder)
        check_compile_time(folder, tool, work)
        check_upgrading(folder)
        check_key_refusal_dated(folder)
    print("documentation claims: %d passed, %d failed" % (tally.passed, tally.failed))
    return 1 if tally.failed else 0


if __name__ == "__main__":
    sys.exit(main())
