#!/usr/bin/env python3
"""Proves the NSIS recipes of the user documentation in real installers.

    run_nsis_recipes.py VORNELIX_TOOL PLUGIN_DIR WORK DOC.md...

Takes every code block marked "<!-- recipe: NAME.nsh -->" from the
documents, writes an installer script that includes them all and checks
each against values computed here (Python's own UTF-8 and GBK codecs, the
vornelix tool for cipher texts), builds it for x86-unicode against the DLL
in PLUGIN_DIR and runs it under wine with ANSI code pages 936 and 1252
through tests/installer/run_installer_tests.sh, which makes a wine prefix
of its own in WORK for each run and removes it. The UTF-8 file the installer writes is compared byte for
byte afterwards. Also checks that the results shown in the documents' usage
lines are the ones computed here.

Every ```nsis block marked "<!-- checked -->" runs in the same installer,
with ANSI code page 936 (where the documents' examples hold): its lines in
order, each with a comment "; $N = VALUE" checked to leave VALUE in $N
("" for the empty string, quotes around VALUE dropped). !include, Section,
SectionEnd and Unicode lines are left out, the installer has its own; a
checked block must say "Unicode true", the kind of installer it runs in.
So do the examples in the opening comment of a header (an .nsh among the
documents): its comment lines "${Vornelix_...} ... ; $N = VALUE".
"""
import os
import re
import subprocess
import sys
import urllib.parse

from doc_blocks import marked_blocks

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RUNNER = os.path.join(ROOT, "tests", "installer", "run_installer_tests.sh")
EXPECTED_RECIPES = {"FileWriteUTF8.nsh", "UrlEncodeUTF8.nsh", "GbkDownloadUrl.nsh",
                    "EncryptedValues.nsh", "ReadEncryptedLine.nsh", "SplitFileName.nsh"}

UTF8_TEXTS = ["\u6b22\u8fce\u5b89\u88c5\u672c\u8f6f\u4ef6", "\u4e0b\u4e00\u6b65",
              "\u4f60\u597d\uff0c\u4e16\u754c", "plain ASCII", "smile \U0001F600",
              "\u00e9\u00fc \u20ac", "", "a\tb"]
URL_TEXTS = ["\u6b22\u8fce v2", "\u4f60\u597d\uff0c\u4e16\u754c", "a b/c?d=e&f+g",
             "-._~", "\U0001F600", "100%", ""]
BASE = "https://example.com/files/"
GBK_NAMES = ["\u5b89\u88c5\u5305 2.zip", "\u8bf4\u660e\u4e66\uff08\u7b2c2\u7248\uff09.pdf",
             "a+b c.txt", "smile \U0001F600.txt", "plain-name_1.0.exe"]
KEY = "my secret key"
FILE_NAMES = ["C:\\Program Files\\My App\\setup.exe", "C:\\My.App\\README", "archive.tar.gz",
              "README", ".profile", "C:\\dir\\", "name.", "C:\\dir\\.hidden.txt", ""]
SECRETS = ["C:\\Program Files\\My App", "\u5bc6\u7801\uff1a\u4e2d\u6587123", ""]


def nsis_string(text):
    """A back-quoted NSIS string of TEXT, "$" escaped."""
    if "`" in text:
        raise ValueError("no back quote in test texts")
    return "`" + text.replace("$", "$$") + "`"


def gbk_url_encoded(text):
    """UrlEncode's rule: letters, digits, - _ . kept; white space "+"."""
    out = []
    for byte in text.encode("cp936"):
        char = chr(byte)
        if char.isascii() and (char.isalnum() or char in "-_."):
            out.append(char)
        elif char in "\t\n\v\f\r ":
            out.append("+")
        else:
            out.append("%%%02x" % byte)
    return "".join(out)


def gbk_download_url(name):
    try:
        encoded = gbk_url_encoded(name)
    except UnicodeEncodeError:
        return ""
    return BASE + encoded.replace("+", "%20") if encoded else ""


def split_file_name(path):
    """(name without extension, extension) of the file name after the last
    backslash; a leading dot belongs to the name."""
    name = path[path.rfind("\\") + 1:]
    dot = name.rfind(".")
    return (name[:dot], name[dot + 1:]) if dot > 0 else (name, "")


def encrypt(tool, text):
    made = subprocess.run([tool, "call", "AES_ECB_128_Encrypt", text],
                          env=dict(os.environ, VORNELIX_KEY=KEY), capture_output=True, check=True)
    return made.stdout.decode("utf-8").removesuffix("\n")


def recipes(paths):
    found = {}
    for path in paths:
        lines = open(path, encoding="utf-8").read().split("\n")
        for i, line in enumerate(lines):
            marker = line.strip()
            if not (marker.startswith("<!-- recipe:") and marker.endswith(".nsh -->")):
                continue
            name = marker[len("<!-- recipe:"):-len("-->")].strip()
            end = lines.index("```", i + 2)
            found[name] = "\n".join(lines[i + 2:end]) + "\n"
    return found


USAGE = re.compile(r"^(?P<code>.*?\S)\s*;\s*(?P<var>\$\w+) = (?P<value>.*?)\s*$")
HEADER_EXAMPLE = re.compile(r"^;\s*(?P<line>\$\{Vornelix_\w+\}.*;\s*\$\w+ = .*)$")


def header_examples(path):
    """The example lines of a header's comments, as one block."""
    lines = open(path, encoding="utf-8").read().split("\n")
    block = ["Unicode true"]
    for number, line in enumerate(lines, 1):
        match = HEADER_EXAMPLE.match(line)
        if match:
            block.append((number, match.group("line")))
    return [(1, block)] if len(block) > 1 else []


def checked_blocks(path):
    """(first line, lines) of the checked NSIS blocks of a document or header;
    a line may be a (number, text) pair where the numbers have gaps."""
    if path.endswith(".nsh"):
        return header_examples(path)
    return [(first, lines) for language, first, lines in marked_blocks(path, "checked")
            if language == "nsis"]


def usage_lines(paths):
    """The checked NSIS blocks as installer lines; raises for a block that
    checks nothing or that is not for a Unicode installer."""
    out = []
    for path in paths:
        for first, lines in checked_blocks(path):
            checks = 0
            unicode = False
            for number, line in enumerate(lines, first):
                if isinstance(line, tuple):
                    number, line = line
                stripped = line.strip()
                if stripped.split()[:2] == ["Unicode", "true"]:
                    unicode = True
                    continue
                if (not stripped or stripped.startswith(";") or stripped.startswith("!include")
                        or stripped.split()[0] in ("Section", "SectionEnd", "Unicode")):
                    continue
                match = USAGE.match(line)
                if not match:
                    out.append(line)
                    continue
                value = match.group("value")
                if len(value) >= 2 and value[0] == value[-1] == '"':
                    value = value[1:-1]
                out.append(match.group("code"))
                out.append("  ${VxExpect} %s %s %s" % (
                    nsis_string("%s:%d" % (os.path.basename(path), number)),
                    match.group("var"), nsis_string(value)))
                checks += 1
            if checks == 0:
                raise SystemExit("%s:%d: a checked block with no \"; $N = VALUE\" line"
                                 % (path, first))
            if not unicode:
                raise SystemExit("%s:%d: a checked block runs in a Unicode installer but does"
                                 " not say \"Unicode true\"" % (path, first))
    return out


def test_script(tool, recipe_dir, usage):
    lines = [
        '!include "harness.nsh"',
        '!addincludedir "%s"' % os.path.join(ROOT, "nsis", "Include"),
        '!addincludedir "%s"' % recipe_dir,
        '!include "Vornelix.nsh"',
    ] + ['!include "%s"' % name for name in sorted(EXPECTED_RECIPES)] + ["", "Section"]

    lines.append('  FileOpen $0 "$EXEDIR\\utf8.txt" w')
    for text in UTF8_TEXTS:
        lines.append("  ${FileWriteUTF8} $0 %s" % nsis_string(text + "\n").replace("\n", "$\\n"))
    lines.append("  FileClose $0")

    for text in URL_TEXTS:
        lines.append("  ${UrlEncodeUTF8} $0 %s" % nsis_string(text))
        lines.append("  ${VxExpect} %s $0 %s" % (nsis_string("UrlEncodeUTF8 " + ascii(text)),
                                                 nsis_string(urllib.parse.quote(text, safe=""))))
    for name in GBK_NAMES:
        lines.append("  ${GbkDownloadUrl} $0 %s %s" % (nsis_string(BASE), nsis_string(name)))
        lines.append("  ${VxExpect} %s $0 %s" % (nsis_string("GbkDownloadUrl " + ascii(name)),
                                                 nsis_string(gbk_download_url(name))))

    for path in FILE_NAMES:
        name, extension = split_file_name(path)
        lines.append("  ${SplitFileName} $0 $1 %s" % nsis_string(path))
        lines.append("  ${VxExpect} %s $0 %s" % (nsis_string("SplitFileName name " + ascii(path)),
                                                 nsis_string(name)))
        lines.append("  ${VxExpect} %s $1 %s" % (nsis_string("SplitFileName extension " + ascii(path)),
                                                 nsis_string(extension)))

    subkey = "Software\\Vornelix recipe test"
    ini = "$EXEDIR\\settings.ini"
    for i, secret in enumerate(SECRETS):
        cipher = encrypt(tool, secret)
        value, label = nsis_string(secret), ascii(secret)
        lines += [
            "  ${WriteRegEncrypted} HKCU `%s` `Value%d` %s `%s`" % (subkey, i, value, KEY),
            "  ReadRegStr $1 HKCU `%s` `Value%d`" % (subkey, i),
            "  ${VxExpect} `registry holds the cipher text of %s` $1 `%s`" % (label, cipher),
            "  ${ReadRegEncrypted} $0 HKCU `%s` `Value%d` `%s`" % (subkey, i, KEY),
            "  ${VxExpect} `registry gives back %s` $0 %s" % (label, value),
            "  ${WriteINIEncrypted} `%s` `server` `value%d` %s `%s`" % (ini, i, value, KEY),
            "  ReadINIStr $1 `%s` `server` `value%d`" % (ini, i),
            "  ${VxExpect} `INI file holds the cipher text of %s` $1 `%s`" % (label, cipher),
            "  ${ReadINIEncrypted} $0 `%s` `server` `value%d` `%s`" % (ini, i, KEY),
            "  ${VxExpect} `INI file gives back %s` $0 %s" % (label, value),
        ]
    lines += [
        "  ${ReadRegEncrypted} $0 HKCU `%s` `missing` `%s`" % (subkey, KEY),
        "  ${VxExpect} `a missing registry value reads as empty` $0 ``",
        "  ${ReadINIEncrypted} $0 `%s` `server` `missing` `%s`" % (ini, KEY),
        "  ${VxExpect} `a missing INI value reads as empty` $0 ``",
        "  DeleteRegKey HKCU `%s`" % subkey,
    ]

    text = "Hello, \u4e16\u754c!"
    cipher = encrypt(tool, text)
    for name, content in (("crlf", cipher + "$\\r$\\nsecond line$\\r$\\n"),
                          ("lf", cipher + "$\\n"), ("bare", cipher)):
        path = "$EXEDIR\\%s.enc" % name
        lines += [
            '  FileOpen $1 "%s" w' % path,
            "  FileWrite $1 `%s`" % content,
            "  FileClose $1",
            '  ${ReadEncryptedLine} $0 "%s" `%s`' % (path, KEY),
            "  ${VxExpect} `ReadEncryptedLine, %s line end` $0 %s" % (name, nsis_string(text)),
        ]
    # What the recipe guards against: the line as FileRead gives it.
    lines += [
        '  FileOpen $1 "$EXEDIR\\crlf.enc" r',
        "  FileRead $1 $2",
        "  FileClose $1",
        "  ${Vornelix_AES_ECB_128_Decrypt} $0 $2 `%s`" % KEY,
        "  ${VxExpect} `the untrimmed line decrypts to nothing` $0 ``",
        '!if "${VX_CODEPAGE}" == "936"',
    ] + usage + [
        "!endif",
        "SectionEnd",
    ]
    return "\n".join(lines) + "\n"


def main():
    tool, plugin_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    docs = sys.argv[4:]
    found = recipes([d for d in docs if d.endswith(".md")])
    if set(found) != EXPECTED_RECIPES:
        print("FAIL the documents hold the NSIS recipes %s; expected %s"
              % (sorted(found), sorted(EXPECTED_RECIPES)))
        return 1
    failed = 0
    # Results the documents' usage lines show.
    text = "".join(open(d, encoding="utf-8").read() for d in docs if d.endswith(".md"))
    for claim in ("; $0 = " + urllib.parse.quote("\u6b22\u8fce v2", safe=""),
                  "; $0 = " + gbk_download_url("\u5b89\u88c5\u5305 2.zip")):
        if claim not in text:
            print("FAIL the documents do not show %r" % claim)
            failed += 1

    recipe_dir = os.path.join(work, "doc-recipes")
    os.makedirs(recipe_dir, exist_ok=True)
    for name, code in found.items():
        with open(os.path.join(recipe_dir, name), "w", encoding="utf-8") as f:
            f.write(code)
    script = os.path.join(recipe_dir, "recipes.nsi")
    with open(script, "w", encoding="utf-8") as f:
        f.write(test_script(tool, recipe_dir, usage_lines(docs)))

    want = "".join(t + "\n" for t in UTF8_TEXTS).encode("utf-8")
    for codepage in ("936", "1252"):
        run = subprocess.run([RUNNER, "--plugin-dir", plugin_dir, "--target", "x86-unicode",
                              "--codepage", codepage, "--work", work, script])
        if run.returncode != 0:
            failed += 1
        written = os.path.join(work, "recipes-x86-unicode-%s" % codepage, "utf8.txt")
        try:
            with open(written, "rb") as f:
                got = f.read()
        except OSError as error:
            got = "no file (%s)" % error
        if got != want:
            print("FAIL FileWriteUTF8 [cp%s]: wrote %r, expected %r" % (codepage, got, want))
            failed += 1
        else:
            print("ok   FileWriteUTF8 [cp%s]: %d bytes of UTF-8" % (codepage, len(got)))
    print("NSIS recipes: %s" % ("all passed" if failed == 0 else "%d failed" % failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
