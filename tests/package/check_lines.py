#!/usr/bin/env python3
"""Holds a results file the example wrote to the lines it must hold.

    check_lines.py RESULTS EXPECTED ARCH

RESULTS is UTF-16 with a byte-order mark, or for ARCH "ansi" the bytes of
code page 936, CRLF line ends. EXPECTED is ASCII with \\uXXXX escapes. The
ANSI installer leaves out the lines its code page cannot hold the text of
(marked "no code page 936 form"); every other line must agree, in order.
"""
import sys


def main():
    path, expected, arch = sys.argv[1:4]
    try:
        raw = open(path, "rb").read()
    except OSError as error:
        sys.exit("  the example wrote no %s: %s" % (path, error))
    ansi = arch == "ansi"
    got = raw.decode("gbk" if ansi else "utf-16").replace("\r\n", "\n")
    want = open(expected, encoding="ascii").read().encode("ascii").decode("unicode_escape")
    if ansi:
        want = "".join(line for line in want.splitlines(True) if "no code page 936 form" not in line)
    if got == want:
        return 0
    got_lines, want_lines = got.split("\n"), want.split("\n")
    for i in range(max(len(got_lines), len(want_lines))):
        g = got_lines[i] if i < len(got_lines) else "(no line)"
        w = want_lines[i] if i < len(want_lines) else "(no line)"
        if g != w:
            print("  %s line %d:\n    got      %s\n    expected %s" % (path, i + 1, ascii(g), ascii(w)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
