"""The code blocks of a document that carry a marker line before them."""


def marked_blocks(path, marker):
    """(fence language, number of the block's first line, its lines) of
    every code block that the line "<!-- MARKER -->" comes right before."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks = []
    for i, line in enumerate(lines):
        if line.strip() != "<!-- %s -->" % marker:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            raise SystemExit("%s:%d: <!-- %s --> is not followed by a code block"
                             % (path, i + 1, marker))
        end = lines.index("```", i + 2)
        blocks.append((lines[i + 1][3:].strip(), i + 3, lines[i + 2:end]))
    return blocks


def all_blocks(path):
    """(fence language, number of the block's first line, its lines, the
    marker before it or None) of every code block of a document."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith("```"):
            i += 1
            continue
        end = lines.index("```", i + 1)
        before = lines[i - 1].strip() if i > 0 else ""
        marker = before[4:-3].strip() if before.startswith("<!--") and before.endswith("-->") else None
        blocks.append((lines[i][3:].strip(), i + 2, lines[i + 1:end], marker))
        i = end + 1
    return blocks


class Tally:
    """Counts checks and prints each failure as it happens."""

    def __init__(self):
        self.passed = self.failed = 0

    def verdict(self, ok, name, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s%s" % (name, (": " + detail) if detail else ""))
