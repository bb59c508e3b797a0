#!/usr/bin/env python3
"""Turns an installer test's results.txt (UTF-16, or the ANSI code page's
bytes from an ANSI installer) into a verdict.

Prints every failing case (and a code page other than the expected one) with non-ASCII units escaped, then one summary
line; exits non-zero unless the file ends with "done 0" and has no FAIL.
"""
import sys


def printable(text):
    return "".join(c if 0x20 <= ord(c) < 0x7F else "\\u%04X" % ord(c) for c in text)


def main():
    path, label, codepage = sys.argv[1], sys.argv[2], sys.argv[3]
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as error:
        print("FAIL %s: no results (%s); the installer did not run to its end" % (label, error))
        return 1
    if raw.startswith(b"\xff\xfe"):
        lines = raw.decode("utf-16-le", errors="surrogatepass").lstrip("\ufeff").splitlines()
    else:  # an ANSI installer's, in its code page
        encoding = {"936": "gbk", "932": "cp932", "65001": "utf-8"}.get(codepage, "cp1252")
        lines = raw.decode(encoding, errors="replace").splitlines()
    passed = sum(1 for line in lines if line.startswith("ok "))
    failures = [line for line in lines if line.startswith("FAIL ")]
    done = bool(lines) and lines[-1].startswith("done ")
    if ("codepage " + codepage) not in lines:
        failures.append("FAIL the installer did not run under code page %s" % codepage)
    if passed == 0 and not failures:
        failures.append("FAIL the installer ran no case")
    for line in failures:
        print("  " + printable(line))
    if failures or not done:
        reason = "" if done else " (results end early: the installer stopped)"
        print("FAIL %s: %d of %d cases failed%s" % (label, len(failures), passed + len(failures), reason))
        return 1
    print("ok   %s: %d cases" % (label, passed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
