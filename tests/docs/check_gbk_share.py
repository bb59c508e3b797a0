#!/usr/bin/env python3
"""Measures the share of tests/docs/gbk-words.txt that GbkToUtf8 turns into
"" and checks that exports.md states that very figure.

    check_gbk_share.py VORNELIX_TOOL exports.md [quick-start.zh-CN.md]

The tool runs the plug-in's own code with ANSI code page 936. The document
must state the measured figures ("Of a fixed list of N", "**K give ""**",
and the split by odd and even length) and name as examples only texts of
the list that do give "". The Chinese quick start, when given, must state
the same N and K.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    tool, doc = sys.argv[1], sys.argv[2]
    with open(os.path.join(HERE, "gbk-words.txt"), encoding="ascii") as f:
        words = [line.strip().encode("ascii").decode("unicode_escape")
                 for line in f if line.strip() and not line.startswith("#")]
    empty = set()
    for word in words:
        run = subprocess.run([tool, "call", "GbkToUtf8", word], capture_output=True, check=True)
        if run.stdout == b"\n":
            empty.add(word)
    text = open(doc, encoding="utf-8").read()
    section = text[text.index("## GbkToUtf8"):text.index("## Utf8ToGbk")]
    flat = " ".join(section.split())
    odd = [w for w in words if len(w) % 2]
    even = [w for w in words if len(w) % 2 == 0]
    claims = ["Of a fixed list of %d " % len(words), '**%d give ""**' % len(empty),
              "%d of the %d texts of an odd number of characters" % (len(empty & set(odd)), len(odd)),
              "%d of the %d of an even number" % (len(empty & set(even)), len(even))]
    problems = ["the document does not say %r" % claim for claim in claims if claim not in flat]
    head = section[section.index("What bites first"):section.index("That is no fault")]
    for example in re.findall(r"`([^`]+)`", head):
        if example in words and example not in empty:
            problems.append("the example %s does not give \"\"" % ascii(example))
    if len(sys.argv) > 3:
        chinese = " ".join(open(sys.argv[3], encoding="utf-8").read().split())
        for claim in ("%d \u6761\u5e38\u89c1\u5b89\u88c5\u754c\u9762\u6587\u5b57\u91cc\uff0c\u6709 %d \u6761\u5f97\u5230" % (len(words), len(empty)),):
            if claim not in chinese:
                problems.append("%s does not say %r" % (sys.argv[3], claim))
    for problem in problems:
        print("FAIL GbkToUtf8 share: " + problem)
    print("GbkToUtf8 share: %d of %d give \"\"%s" % (len(empty), len(words),
                                                    "" if not problems else " (document wrong)"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
