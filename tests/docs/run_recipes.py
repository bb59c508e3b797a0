#!/usr/bin/env python3
"""Proves the interop recipes of the user documentation.

    run_recipes.py VORNELIX_TOOL DOC.md...

Takes every code block marked "<!-- recipe: FILE -->" from the documents
(but the NSIS ones, .nsh, which run_nsis_recipes.py proves),
saves it as FILE, and for a table of keys and texts checks both directions
against the vornelix tool, which runs the plug-in's own code:

- the recipe's "encrypt" prints exactly the tool's cipher text and newline;
- the recipe's "decrypt" of the tool's cipher text prints the text and a
  newline;
- the recipe's "decrypt" of an empty cipher text fails (exits non-zero)
  rather than print a text that no cipher text gives;
- a key or a text without a code page 936 form is refused (a non-zero
  exit) by the recipe and the tool alike, as the plug-in refuses it with
  "": never encrypted as no key or as the empty text.

Also checks that the documents' worked example holds. Each recipe's
interpreter must be installed; a missing one fails the run.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (label, key, text). The key file gets a line break after the key, as an
# editor leaves it; the text file is exactly the text.
CASES = [
    ("worked example", "key", "secret"),
    ("Chinese key and text, two lines", "\u5bc6\u94a5123",
     "Hello, \u4e16\u754c! \u4e2d\u6587\nline two\n"),
    ("16-byte ASCII key, empty text", "0123456789abcdef", ""),
    ("16-byte Chinese key, one whole block", "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b",
     "exactly16bytes!!"),
    ("one-byte key, many blocks", "k",
     "".join("%d: \u4f60\u597d, world \u00e9\u00e0 ~!@#$%%^&*()\n" % i for i in range(300))),
]

WORKED_EXAMPLE = "vU0K9dxgUsvY7RDh0kUIRQ=="

# (label, mode, key, text or cipher text): refused by every recipe and the tool.
REFUSED = [
    ("encrypt under a key with an emoji", "encrypt", "k\U0001F600", "secret"),
    ("decrypt under a key with an emoji", "decrypt", "k\U0001F600", WORKED_EXAMPLE),
    ("encrypt a text with an emoji", "encrypt", "key", "a\U0001F600"),
    ("encrypt under a Hangul key", "encrypt", "\uAC00", "secret"),
]


def recipes(paths):
    found = []
    for path in paths:
        lines = open(path, encoding="utf-8").read().split("\n")
        for i, line in enumerate(lines):
            marker = line.strip()
            if not (marker.startswith("<!-- recipe:") and marker.endswith("-->")):
                continue
            name = marker[len("<!-- recipe:"):-len("-->")].strip()
            if name.endswith(".nsh"):
                continue
            if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
                raise SystemExit("%s: the recipe %s is not followed by a code block" % (path, name))
            end = lines.index("```", i + 2)
            found.append((name, "\n".join(lines[i + 2:end]) + "\n"))
    return found


def python_with_cryptography():
    for candidate in ("python3", "/usr/bin/python3"):
        path = shutil.which(candidate)
        if path and subprocess.run([path, "-c", "import cryptography"],
                                   capture_output=True).returncode == 0:
            return path
    return None


def runners(work, names):
    """Command prefix per recipe file; raises for a missing interpreter."""
    env = dict(os.environ)
    # Debian's node-iconv-lite lives where Debian's own node looks, but a
    # node from elsewhere needs to be told.
    env["NODE_PATH"] = os.pathsep.join(p for p in (env.get("NODE_PATH"), "/usr/share/nodejs") if p)
    commands = {}
    for name in names:
        extension = name.rsplit(".", 1)[-1]
        if extension == "sh":
            needed, command = "bash", ["bash", os.path.join(work, name)]
        elif extension == "py":
            python = python_with_cryptography()
            needed, command = "python3 with cryptography (python3-cryptography)", \
                [python, os.path.join(work, name)] if python else None
        elif extension == "php":
            needed, command = "php (php-cli)", ["php", os.path.join(work, name)]
        elif extension == "java":
            needed = "javac (openjdk-17-jdk-headless)"
            command = None
            if shutil.which("javac"):
                classes = os.path.join(work, "classes")
                subprocess.run(["javac", "-d", classes, os.path.join(work, name)], check=True)
                command = ["java", "-cp", classes, name[:-len(".java")]]
        elif extension == "js":
            needed, command = "node (nodejs, node-iconv-lite)", ["node", os.path.join(work, name)]
        else:
            raise SystemExit("no runner for the recipe %s" % name)
        if command is None or shutil.which(command[0]) is None:
            raise SystemExit("FAIL recipe %s: needs %s" % (name, needed))
        commands[name] = command
    return commands, env


def shown(data):
    text = data.decode("utf-8", errors="backslashreplace")
    return repr(text if len(text) < 200 else text[:200] + "...")


def main():
    tool, docs = os.path.abspath(sys.argv[1]), sys.argv[2:]
    found = recipes(docs)
    names = [name for name, _ in found]
    expected = {"sh", "py", "php", "java", "js"}
    if {n.rsplit(".", 1)[-1] for n in names} != expected or len(names) != len(expected):
        print("FAIL the documents hold the recipes %s; expected one each of %s" % (names, sorted(expected)))
        return 1
    if not any(WORKED_EXAMPLE in open(d, encoding="utf-8").read() for d in docs):
        print("FAIL the worked example's cipher text %s is in no document" % WORKED_EXAMPLE)
        return 1

    passed = failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, code in found:
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(code)
        commands, env = runners(work, names)
        for label, key, text in CASES:
            case = tempfile.mkdtemp(dir=work)
            with open(os.path.join(case, "key.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(key + "\n")
            with open(os.path.join(case, "plain.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(text)
            made = subprocess.run([tool, "encrypt", "--key-file", "key.txt", "plain.txt"],
                                  cwd=case, capture_output=True)
            if made.returncode != 0:
                print("FAIL %s: the tool refused it: %s" % (label, made.stderr.decode()))
                failed += 1
                continue
            cipher = made.stdout
            if label == "worked example" and cipher != (WORKED_EXAMPLE + "\n").encode():
                print("FAIL worked example: the tool gives %s" % shown(cipher))
                failed += 1
            with open(os.path.join(case, "cipher.txt"), "wb") as f:
                f.write(cipher)
            for name in names:
                for mode, want in (("encrypt", cipher), ("decrypt", (text + "\n").encode("utf-8"))):
                    run = subprocess.run(commands[name] + [mode], cwd=case, env=env, capture_output=True)
                    if run.returncode == 0 and run.stdout == want:
                        passed += 1
                        continue
                    failed += 1
                    print("FAIL %s %s [%s]: exit %d, got %s, expected %s%s" % (
                        name, mode, label, run.returncode, shown(run.stdout), shown(want),
                        ("\n  " + run.stderr.decode(errors="replace").strip()) if run.stderr else ""))
        # A file holding nothing, or only a line break, is no cipher text.
        for content in (b"", b"\n"):
            case = tempfile.mkdtemp(dir=work)
            with open(os.path.join(case, "key.txt"), "w", encoding="utf-8") as f:
                f.write("key\n")
            with open(os.path.join(case, "cipher.txt"), "wb") as f:
                f.write(content)
            for name in names:
                run = subprocess.run(commands[name] + ["decrypt"], cwd=case, env=env, capture_output=True)
                if run.returncode != 0:
                    passed += 1
                else:
                    failed += 1
                    print("FAIL %s decrypt of the cipher text %r: exit 0, printed %s"
                          % (name, content, shown(run.stdout)))
        for label, mode, key, data in REFUSED:
            case = tempfile.mkdtemp(dir=work)
            with open(os.path.join(case, "key.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(key + "\n")
            data_file = "plain.txt" if mode == "encrypt" else "cipher.txt"
            with open(os.path.join(case, data_file), "w", encoding="utf-8", newline="") as f:
                f.write(data)
            tool_run = subprocess.run([tool, mode, "--key-file", "key.txt", data_file],
                                      cwd=case, capture_output=True)
            for name, command in [("the tool", [tool, mode, "--key-file", "key.txt", data_file])] + \
                    [(n, commands[n] + [mode]) for n in names]:
                run = tool_run if name == "the tool" else \
                    subprocess.run(command, cwd=case, env=env, capture_output=True)
                if run.returncode != 0 and run.stdout == b"":
                    passed += 1
                else:
                    failed += 1
                    print("FAIL %s [%s]: exit %d, printed %s" % (
                        name, label, run.returncode, shown(run.stdout)))
    print("interop recipes: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
