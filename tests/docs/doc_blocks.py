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
