#!/usr/bin/env python3
"""`vornelix call` against the DLL's own installer cases.

Reads the ${VxCallN} and ${VxBareN} cases of the installer tests (whose
expected results the real DLL meets inside real installers) and runs each
through `TOOL call`, which must print the same result: the host tool in
make check (code page 936), vornelix.exe under wine. Cases that a command
line cannot state are left out: a result kept in a variable, a lone
surrogate in an argument, and a VxCall with fewer arguments than the export
pops (the DLL then pops the harness's sentinel too).

    call_cases.py TOOL CODEPAGE SCRIPT.nsi...
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

POPS = {"AES_ECB_128_Encrypt": 2, "AES_ECB_128_Decrypt": 2,
        "FindCharPos": 3, "rFindCharPos": 3, "substr": 3}
CASE = re.compile(r"^\s*\$\{Vx(Call|Bare)(\d)\}\s+(\w+)\s+(.*)$")
TOKEN = re.compile(r'"((?:[^"$]|\$.)*)"|`([^`]*)`|(\S+)')
ESCAPES = {"$\\t": "\t", "$\\r": "\r", "$\\n": "\n", '$\\"': '"', "$$": "$"}


def expand(text, defines):
    """NSIS's compile-time expansion of a string: defines, ${U+X}, $\\ escapes.
    None when the string names a variable, which only run time knows."""
    def define(match):
        name = match.group(1)
        if name.startswith("U+"):
            return chr(int(name[2:], 16))
        return expand(defines[name], defines)
    text = re.sub(r"\$\{([^}]+)\}", define, text)
    if re.search(r"\$[0-9A-Za-z_]", text.replace("$\\", "").replace("$$", "")):
        return None
    return re.sub(r'\$\\[trn"]|\$\$', lambda m: ESCAPES[m.group(0)], text)


def read_cases(path, codepage):
    defines = {"VX_CODEPAGE": str(codepage)}
    live = [True]
    cases = []
    text = open(path, encoding="utf-8").read()
    if not re.search(r"\$\{Vx(Call|Bare)\d\}", text):
        return cases  # a script of the header's own macros: no export's cases
    for line in text.splitlines(True):
        words = line.split()
        if not words:
            continue
        if words[0] == "!if":  # only `!if ${VX_CODEPAGE} == N` is used
            live.append(live[-1] and expand(words[1], defines) == words[3])
        elif words[0] == "!else":
            live[-1] = not live[-1] and live[-2]
        elif words[0] == "!endif":
            live.pop()
        elif not live[-1]:
            continue
        elif words[0] == "!define":
            match = re.match(r'\s*!define\s+(\w+)\s+"([^"]*)"', line)
            if match:
                defines[match.group(1)] = match.group(2)
        elif (match := CASE.match(line)):
            kind, count, export, rest = match.groups()
            tokens = [m.group(m.lastindex)
                      for m in TOKEN.finditer(rest.split(" ;")[0])]
            values = [expand(token, defines) for token in tokens]
            name, arguments, expected = values[0], values[1:-1], values[-1]
            assert len(arguments) == int(count), line
            if None in values or any(0xD800 <= ord(c) <= 0xDFFF
                                     for value in arguments for c in value):
                continue
            if kind == "Call" and len(arguments) < POPS.get(export, 1):
                continue
            cases.append((os.path.basename(path), name, export, arguments, expected))
    return cases


def run(tool, work, case):
    script, name, export, arguments, expected = case
    command = [tool, "call", "--no-newline"]
    if POPS.get(export) == 2 and len(arguments) >= 2:
        # The key goes below the text, from a file: one final newline is
        # dropped from it, so the one written here keeps the key exact.
        fd, key_file = tempfile.mkstemp(dir=work)
        with os.fdopen(fd, "wb") as key:
            key.write(arguments[1].encode("utf-8", "surrogatepass") + b"\n")
        command += ["--key-file", key_file]
        arguments = arguments[:1] + arguments[2:]
    done = subprocess.run(command + [export] + arguments, capture_output=True,
                          cwd=work)
    want = "".join("\ufffd" if 0xD800 <= ord(c) <= 0xDFFF else c for c in expected)
    got = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0 or got != want:
        return "FAIL %s: %s: exit %d, got %s expected %s %s" % (
            script, name, done.returncode, ascii(got), ascii(want),
            done.stderr.decode("utf-8", "replace").strip())
    return None


def main():
    tool, codepage, scripts = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    cases = [case for script in scripts for case in read_cases(script, codepage)]
    os.environ.pop("VORNELIX_KEY", None)
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(4) as pool:
        failures = [f for f in pool.map(lambda c: run(tool, work, c), cases) if f]
    for failure in failures:
        print(failure)
    print("vornelix call against the installer cases: %d agree, %d differ"
          % (len(cases) - len(failures), len(failures)))
    sys.exit(1 if failures or not cases else 0)


if __name__ == "__main__":
    main()
