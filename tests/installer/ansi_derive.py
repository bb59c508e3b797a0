#!/usr/bin/env python3
"""Derives the ANSI-installer version of a Unicode installer test script.

An installer built with `Unicode false` holds its strings as bytes of the
machine's ANSI code page, and the ANSI plug-in promises the Unicode plug-in's
result for the same text wherever that code page can hold the text and the
result. So every case of the Unicode scripts becomes an ANSI case by rule,
for one code page at a time:

  - a case whose arguments the code page cannot hold exactly (or in more
    than string size - 1 bytes) is skipped, and counted;
  - a text result is the Unicode one in the code page's bytes, or "" where
    the code page cannot hold it;
  - the searches count bytes: the start and length arguments and the
    indices pushed are mapped from UTF-16 units to bytes of the text before
    them; substr's piece is the Unicode piece in bytes.

Paragraphs of hand-written steps (pushes, pops, length checks) state facts
in units; they carry over unchanged where everything they touch is ASCII,
in which units and bytes agree, and are skipped as a whole otherwise.

The code pages are read from wine's NLS files, the same tables the system
conversions use, and applied as the system does: a character with no code,
or one that maps to a best-fit substitute, is one the code page cannot hold.
UTF-8 (65001) holds every character but a lone surrogate.
Non-ASCII bytes are written into the derived script as hex and built into
variables at run time (makensis itself would convert them through its own
code page).

  ansi_derive.py --codepage 936|1252|65001 IN.nsi OUT.nsi
"""

import argparse
import os
import re
import struct
import sys

NLS_DIR = "/usr/share/wine/nls"
STRING_SIZE = 1024
INT32_MAX = 2 ** 31 - 1
EXPORT_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "..", "..", "src", "plugin", "export_list.h")


def frame_unit_exports(path=EXPORT_LIST):
    """The exports whose row says they work in the frame's own units, each
    with the ValueKind it pushes ("kString" or "kNumber")."""
    text = re.sub(r"\\\n", " ", open(path).read())
    rows = re.findall(r"X\((\w+),\s*Units::(\w+),.*?ValueKind::(\w+),\s*\"[^\"]*\"\)",
                      text, re.S)
    if not rows or len(rows) != len(re.findall(r"X\(\w+,\s*Units::", text)):
        sys.exit("ansi_derive: cannot read the rows of %s" % path)
    return {name: pushes for name, units, pushes in rows if units == "kFrameUnits"}


# Searched, cut and counted in bytes by the ANSI plug-in.
SEARCHES = frame_unit_exports()


class CodePage:
    """One code page from its NLS file: bytes to text and back, exactly."""

    def __init__(self, number):
        data = open("%s/c_%d.nls" % (NLS_DIR, number), "rb").read()
        words = struct.unpack("<%dH" % (len(data) // 2), data)
        header, _, max_char, default = words[0], words[1], words[2], words[3]
        pos = header
        wide_at = pos + words[pos] + 1
        pos += 1
        self.single = words[pos:pos + 256]
        pos += 256
        if words[pos]:
            pos += 256
        pos += 1
        self.dbcs = max_char == 2
        self.default = default
        if self.dbcs:
            if not words[pos]:
                sys.exit("c_%d.nls: no double-byte table" % number)
            base = pos + 1
            offsets = words[base:base + 256]
            self.leads = {b for b in range(256) if offsets[b]}
            self.pair = lambda lead, trail: words[base + offsets[lead] + trail]
            self.wide = words[wide_at:wide_at + 65536]
        else:
            self.leads = set()
            self.wide = data[wide_at * 2:wide_at * 2 + 65536]

    def decode(self, raw):
        out, i = [], 0
        while i < len(raw):
            if raw[i] in self.leads and i + 1 < len(raw):
                out.append(chr(self.pair(raw[i], raw[i + 1])))
                i += 2
            else:
                out.append(chr(self.single[raw[i]]))
                i += 1
        return "".join(out)

    def encode(self, text):
        """The bytes of `text`, or None where the code page cannot hold it."""
        raw = bytearray()
        for c in text:
            if ord(c) > 0xFFFF:
                return None
            code = self.wide[ord(c)]
            if code == self.default and c != chr(self.default):
                return None
            raw += bytes([code >> 8, code & 0xFF]) if code > 0xFF else bytes([code])
        return bytes(raw) if self.decode(bytes(raw)) == text else None

    def char_size(self, raw, i):
        return 2 if raw[i] in self.leads and i + 1 < len(raw) else 1

    def cut(self, raw, limit):
        """At most `limit` bytes of `raw`, without splitting a character,
        characters stepped from the first byte as the plug-in steps them."""
        i = 0
        while i < len(raw):
            step = self.char_size(raw, i)
            if i + step > limit:
                break
            i += step
        return raw[:i]


class Utf8CodePage(CodePage):
    """UTF-8 as the ANSI code page (65001): every character but a lone
    surrogate, which the system would write as U+FFFD."""

    def __init__(self):
        self.dbcs = False
        self.leads = set()

    def decode(self, raw):
        return raw.decode("utf-8", errors="replace")

    def encode(self, text):
        try:
            return text.encode("utf-8")
        except UnicodeEncodeError:
            return None

    def char_size(self, raw, i):
        # The texts here are whole UTF-8, so a sequence's length is its
        # lead byte's.
        lead = raw[i]
        size = 1 if lead < 0xC0 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
        return min(size, len(raw) - i)


def load_code_page(number):
    return Utf8CodePage() if number == 65001 else CodePage(number)


def parse_number(text):
    """The installer's reading of a number from the first 127 units."""
    text = text[:127]
    value = 0
    if text[:2] in ("0x", "0X"):
        for c in text[2:]:
            if c not in "0123456789abcdefABCDEF":
                break
            value = value * 16 + int(c, 16)
    elif text[:1] == "0" and text[1:2] in tuple("01234567"):
        for c in text[1:]:
            if c not in "01234567":
                break
            value = value * 8 + int(c)
    else:
        negative = text[:1] == "-"
        for c in text[1:] if negative else text:
            if not c.isdigit() or not c.isascii():
                break
            value = value * 10 + int(c)
        if negative:
            value = -value
    value &= 0xFFFFFFFF
    return value - 2 ** 32 if value >= 2 ** 31 else value


def unit_length(text):
    """The text's length in UTF-16 units, as the Unicode plug-in counts."""
    return len(text.encode("utf-16-le", "surrogatepass")) // 2


def unit_slice(text, start, end):
    """UTF-16 units start to end of the text; a pair cut in two leaves a
    lone surrogate, which no code page holds."""
    units = text.encode("utf-16-le", "surrogatepass")
    return units[2 * start:2 * end].decode("utf-16-le", "surrogatepass")


class Skip(Exception):
    """The code page cannot hold what a case needs."""


OPAQUE = object()  # a variable set at run time from a result
POISONED = object()  # a variable whose setting was skipped

TOKEN = re.compile(r'"(?:[^"$]|\$.)*"|`[^`]*`|\'[^\']*\'|[^\s;#]+|[;#].*')
VAR = re.compile(r"\$(R?[0-9])")
ESCAPES = {"\\t": "\t", "\\r": "\r", "\\n": "\n", '\\"': '"', "\\'": "'", "\\`": "`"}


def tokens(line):
    found = []
    for token in TOKEN.findall(line):
        if token[0] in ";#":
            break
        found.append(token)
    return found


def inner(token):
    return token[1:-1] if token[:1] in "\"'`" else token


class Deriver:
    def __init__(self, code_page):
        self.cp = load_code_page(code_page)
        self.code_page = code_page
        self.defines = {"VX_CODEPAGE": str(code_page)}
        self.vars = {}
        self.out = []
        self.cases = 0
        self.skipped = 0
        self.temps = 0

    # --- values -------------------------------------------------------------

    def expand(self, line):
        def one(match):
            name = match.group(1)
            if name.startswith("U+"):
                return chr(int(name[2:], 16))
            return self.defines.get(name, match.group(0))
        for _ in range(5):
            line = re.sub(r"\$\{([^}]+)\}", one, line)
        return line

    def value(self, token):
        """The text a token stands for, OPAQUE or POISONED."""
        text, out, i = inner(token), [], 0
        while i < len(text):
            if text[i] != "$":
                out.append(text[i])
                i += 1
                continue
            rest = text[i:]
            if rest.startswith("$$"):
                out.append("$")
                i += 2
                continue
            if rest[:3] in ESCAPES.keys() or rest[1:3] in ESCAPES:
                out.append(ESCAPES[rest[1:3]])
                i += 3
                continue
            match = VAR.match(rest)
            if not match:
                return OPAQUE
            held = self.vars.get(match.group(1), OPAQUE)
            if held is OPAQUE or held is POISONED:
                return held
            out.append(held)
            i += len(match.group(0))
        return "".join(out)

    def holdable(self, text):
        raw = self.cp.encode(text)
        return raw is not None and len(raw) <= STRING_SIZE - 1

    def emit_token(self, token):
        """The token for the derived script: non-ASCII runs of its text are
        built into variables first, since the script itself is ASCII."""
        text = inner(token)
        if text.isascii():
            return token if token[:1] in "\"'`" else '"%s"' % text
        parts = []
        for run in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]+", text):
            if run.isascii():
                parts.append(run)
                continue
            raw = self.cp.encode(run)
            if raw is None:
                raise Skip()
            self.temps += 1
            name = "$VxT%d" % self.temps
            self.out.append("  Var /GLOBAL VxT%d" % self.temps)
            self.out.append('  StrCpy %s ""' % name)
            for k in range(0, len(raw), 200):
                self.out.append('  ${VxBytes} %s "%s"' % (name, raw[k:k + 200].hex()))
            parts.append(name)
        return '"%s"' % "".join(parts)

    def literal(self, text):
        """A token for a known text, through bytes where it is not plain."""
        if text.isascii() and all(0x20 <= ord(c) < 0x7F and c not in '"`$' for c in text):
            return '"%s"' % text
        return self.emit_token('"%s"' % text.replace("$", "$$"))

    def byte_length(self, text):
        """The bytes `text` takes; Skip where an index falls inside a
        surrogate pair, which has no byte offset."""
        raw = self.cp.encode(text)
        if raw is None:
            raise Skip()
        return len(raw)

    def index(self, text, i):
        """A unit index into `text` as a byte index."""
        if i <= 0:
            return i
        length = unit_length(text)
        if i > length:
            mapped = self.byte_length(text) + i - length
        else:
            mapped = self.byte_length(unit_slice(text, 0, i))
        if mapped > INT32_MAX:
            raise Skip()
        return mapped

    # --- cases --------------------------------------------------------------

    def case(self, words):
        """One ${VxCallN} or ${VxBareN} line, derived; raises Skip."""
        macro, export, name, args, expected = words[0], words[1], words[2], words[3:-1], words[-1]
        values = [self.value(a) for a in args]
        if any(v is POISONED for v in values):
            raise Skip()
        for v in values:
            if v is not OPAQUE and not self.holdable(v):
                raise Skip()
        want = self.value(expected)
        if want is POISONED:
            raise Skip()
        if export in SEARCHES:
            args, expected = self.search(export, args, values, want)
        else:
            expected = self.text_result(expected, want)
        line = "  %s %s %s %s %s" % (macro, export, name,
                                     " ".join(self.emit_token(a) for a in args), expected)
        self.out.append(line)

    def text_result(self, token, want):
        if want is OPAQUE:
            return token
        raw = self.cp.encode(want)
        if raw is None:
            return '""'
        if unit_length(want) >= STRING_SIZE - 1 and not want.isascii():
            raise Skip()  # the Unicode result may itself be cut
        if len(raw) > STRING_SIZE - 1:
            return self.literal(self.cp.decode(self.cp.cut(raw, STRING_SIZE - 1)))
        return self.emit_token(token)

    def search(self, export, args, values, want):
        if any(v is OPAQUE for v in values[:1]) or want is OPAQUE:
            raise Skip()
        text = values[0] if values else ""
        if text.isascii():
            return args, self.emit_token("\"%s\"" % want)
        # Numbers are mapped through the text before them; the parse comes
        # first, so "0x3" and "" keep their meaning.
        numbers = [parse_number(v) if v is not OPAQUE else None for v in values]
        args = list(args)
        if SEARCHES[export] == "kString":  # a piece of the text: substr
            start = numbers[1] if len(numbers) > 1 else 0
            length = numbers[2] if len(numbers) > 2 else 0
            if len(args) > 1:
                args[1] = '"%d"' % self.index(text, start)
            if len(args) > 2 and length > 0:
                s0 = min(max(start, 0), unit_length(text))
                end = min(s0 + length, unit_length(text))
                mapped = self.byte_length(unit_slice(text, s0, end)) + (s0 + length - end)
                if mapped > INT32_MAX:
                    raise Skip()
                args[2] = '"%d"' % mapped
            return args, self.text_result('"%s"' % want, want)
        if len(args) > 2:
            args[2] = '"%d"' % self.index(text, numbers[2])
        result = int(want)
        return args, '"%d"' % (self.index(text, result) if result >= 0 else result)

    # --- lines --------------------------------------------------------------

    def assignment(self, words):
        """Lines that set a variable to a known text; False for others."""
        head = words[0]
        if head == "${VxRepeat}" and len(words) == 4:
            unit = self.value(words[2])
            var = words[1][1:]
            if unit is OPAQUE or unit is POISONED:
                self.vars[var] = unit
            else:
                self.vars[var] = unit * int(words[3])
            return [words[0], words[1], words[2], words[3]], 2
        if head == "IntFmt" and len(words) == 4 and inner(words[2]) == "%c":
            self.vars[words[1][1:]] = chr(int(words[3], 0))
            return None, None
        if head == "StrCpy" and len(words) == 3 and VAR.fullmatch(words[1]):
            self.vars[words[1][1:]] = self.value(words[2])
            return list(words), 2
        return False, None

    SETTERS = ("Pop", "StrLen", "StrCpy", "IntOp", "${BadCall2Keep}")

    def paragraph(self, lines):
        """A run of statements between blank lines and comments."""
        parsed = [(line, tokens(line)) for line in lines]
        raw = [w for _, w in parsed if w and not w[0].startswith(("${VxCall", "${VxBare"))
               and not self.is_assignment(w)]
        if raw:
            mark, before = len(self.out), dict(self.vars)
            try:
                for line, words in parsed:
                    self.statement(line, words, strict=True)
            except Skip:
                del self.out[mark:]
                self.vars = before
                self.skip(parsed)
            return
        for line, words in parsed:
            self.statement(line, words, strict=False)

    def is_assignment(self, words):
        return (words[0] == "${VxRepeat}" or (words[0] == "IntFmt" and len(words) == 4)
                or (words[0] == "StrCpy" and len(words) == 3))

    def plain(self, line, words):
        """ASCII through and through, the variables it reads included (not
        the one it sets)."""
        sets = self.is_assignment(words) or words[0] in self.SETTERS
        read = " ".join(words[2:] if sets else words)
        refs = [self.vars.get(v) for v in VAR.findall(read)]
        return line.isascii() and all(
            r is None or r is OPAQUE or (r is not POISONED and r.isascii()) for r in refs)

    def statement(self, line, words, strict):
        if strict and not self.plain(line, words):
            raise Skip()
        if words[0].startswith(("${VxCall", "${VxBare")):
            self.cases += 1
            mark = len(self.out)
            try:
                self.case(words)
            except Skip:
                self.cases -= 1
                if strict:
                    raise
                self.cases += 1
                del self.out[mark:]
                self.skipped += 1
            return
        if self.is_assignment(words):
            var = words[1][1:]
            before = dict(self.vars)
            self.assignment(words)
            held = self.vars.get(var)
            if held is POISONED or (held is not OPAQUE and not self.holdable(held)):
                if strict:
                    raise Skip()
                self.vars[var] = POISONED
                return
            if words[0] == "IntFmt" and not held.isascii():
                self.out.append('  StrCpy %s ""' % words[1])
                self.out.append('  ${VxBytes} %s "%s"' % (words[1], self.cp.encode(held).hex()))
                return
            mark = len(self.out)
            try:
                emitted = [self.emit_token(w) if w.startswith('"') or not w.isascii() else w
                           for w in words]
            except Skip:
                del self.out[mark:]
                self.vars = before
                self.vars[var] = POISONED
                return
            self.out.append("  " + " ".join(emitted))
            return
        if words[0] in self.SETTERS and len(words) > 1 and VAR.fullmatch(words[1]):
            self.vars[words[1][1:]] = OPAQUE
        self.out.append(line)

    def skip(self, parsed):
        cases = sum(1 for _, w in parsed if w[0].startswith(("${VxCall", "${VxBare")))
        self.cases += cases
        self.skipped += cases
        for _, words in parsed:
            if len(words) > 1 and VAR.fullmatch(words[1]) and words[0] != "Push":
                self.vars[words[1][1:]] = POISONED
        self.out.append("  ; skipped: a paragraph of steps the code page cannot hold")

    def run(self, source):
        conditions = []  # (taking, taken) per !if
        in_macro = False
        in_section = False
        paragraph = []
        for line in source.splitlines():
            stripped = line.strip()
            if in_macro:
                self.out.append(line)
                in_macro = not stripped.startswith("!macroend")
                continue
            if stripped.startswith("!if ") or stripped.startswith("!else") or stripped == "!endif":
                if paragraph:
                    self.paragraph(paragraph)
                    paragraph = []
                if stripped.startswith("!if "):
                    words = self.expand(stripped).split()
                    same = words[1] == words[3]
                    conditions.append(same if words[2] == "==" else not same)
                elif stripped.startswith("!else"):
                    conditions[-1] = not conditions[-1]
                else:
                    conditions.pop()
                continue
            if not all(conditions):
                continue
            if stripped.startswith("!macro "):
                self.out.append(line)
                in_macro = True
                continue
            if stripped.startswith("!define "):
                words = tokens(self.expand(stripped))
                if len(words) > 2 and inner(words[2]).startswith("!insertmacro"):
                    self.out.append(line)  # a macro's short name, as it stands
                else:
                    self.defines[words[1]] = inner(words[2]) if len(words) > 2 else ""
                continue
            if stripped == "Section" or stripped.startswith("Section "):
                in_section = True
                self.out.append(line)
                continue
            if stripped == "SectionEnd":
                if paragraph:
                    self.paragraph(paragraph)
                    paragraph = []
                in_section = False
                self.out.append(line)
                continue
            if not in_section:
                self.out.append(line)
                continue
            if not stripped or stripped.startswith(";"):
                if paragraph:
                    self.paragraph(paragraph)
                    paragraph = []
                continue
            paragraph.append(self.expand(line))
        return "\n".join(self.out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--codepage", type=int, required=True)
    parser.add_argument("source")
    parser.add_argument("target")
    options = parser.parse_args()
    deriver = Deriver(options.codepage)
    derived = deriver.run(open(options.source, encoding="utf-8").read())
    if not derived.isascii():
        sys.exit("ansi_derive: non-ASCII left in the derived script")
    open(options.target, "w", encoding="ascii").write(derived)
    print("  derived %d of %d cases for code page %d; %d skipped (the code page"
          " cannot hold their arguments)" % (deriver.cases - deriver.skipped, deriver.cases,
                                             options.codepage, deriver.skipped))


if __name__ == "__main__":
    main()
