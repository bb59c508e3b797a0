#!/usr/bin/env python3
"""Generates src/platform/host/cp936_table.cpp, the host build's code page 936.

The host stand-in has no system code-page tables, so it carries its own copy
of code page 936 as Windows defines it. The source is a code-page file in the
Windows NLS binary format; wine ships one (package wine, file
/usr/share/wine/nls/c_936.nls), made from the vendor's published best-fit
table for this code page. The generated source is committed, so the build
never needs wine; regenerate only when the table itself should change:

    python3 tools/gen_cp936_table.py /usr/share/wine/nls/c_936.nls \
        > src/platform/host/cp936_table.cpp

What is kept (see src/platform/host/cp936_table.h for how it is read):
  - the single-byte mappings of the non-lead bytes;
  - the two-byte mappings, one unit per valid code (lead 0x81-0xFE, trail
    0x40-0x7E or 0x80-0xFE), 0 where the file leaves the code undefined;
  - the best-fit substitutions of the UTF-16 -> code page direction: every
    unit that converts without the default character but not to a code that
    converts back to it. Every other convertible unit is the inverse of a
    mapping above, which the generator checks, so the host rebuilds the
    whole UTF-16 -> code page direction from these three parts.

NLS code-page layout (16-bit little-endian words): a header of header[0]
words (code page, max char size, default chars, 12 bytes of lead-byte
ranges); then the offset in words to the UTF-16 -> code page table; the 256
single-byte mappings; a glyph-table flag (and 256 glyph words if set); the
DBCS flag; for DBCS, 256 per-lead offsets followed by 256-word sub-tables
indexed by the trail byte; then the 65536-entry UTF-16 -> code page table.
"""

import struct
import sys

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
DEFAULT = 0x3F  # the code page's default character, '?', in both directions


def load(path):
    data = open(path, 'rb').read()
    words = struct.unpack('<%dH' % (len(data) // 2), data)
    header_size, code_page, max_char, default_char, uni_default = words[:5]
    if code_page != 936 or max_char != 2:
        sys.exit('%s: not the double-byte code page 936' % path)
    if default_char != DEFAULT or uni_default != DEFAULT:
        sys.exit('%s: unexpected default characters' % path)
    lead_ranges = struct.unpack('<12B', struct.pack('<6H', *words[7:13]))
    if lead_ranges[:4] != (FIRST_LEAD, LAST_LEAD, 0, 0):
        sys.exit('%s: unexpected lead-byte ranges %r' % (path, lead_ranges))
    pos = header_size
    wide_table_at = pos + words[pos] + 1
    pos += 1
    single = words[pos:pos + 256]
    pos += 256
    has_glyphs = words[pos]
    pos += 1
    if has_glyphs:
        pos += 256  # glyph table, not used with flags 0
    is_dbcs = words[pos]
    pos += 1
    if not is_dbcs:
        sys.exit('%s: no double-byte table' % path)
    dbcs_base = pos
    offsets = words[dbcs_base:dbcs_base + 256]
    wide = words[wide_table_at:wide_table_at + 65536]
    if len(wide) != 65536:
        sys.exit('%s: truncated' % path)

    def two_byte(lead, trail):
        return words[dbcs_base + offsets[lead] + trail]

    for b in range(256):
        if (offsets[b] != 0) != (FIRST_LEAD <= b <= LAST_LEAD):
            sys.exit('%s: lead byte 0x%02X disagrees with its range' % (path, b))
    return single, two_byte, wide


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: gen_cp936_table.py c_936.nls > cp936_table.cpp')
    single, two_byte, wide = load(sys.argv[1])

    forward = {}  # code -> unit, for every defined code
    singles = []
    for b in range(256):
        if FIRST_LEAD <= b <= LAST_LEAD:
            singles.append(0)
            continue
        unit = single[b]
        if b < 0x80 and unit != b:
            sys.exit('byte 0x%02X is not ASCII' % b)
        singles.append(unit)
        forward[b] = unit
    doubles = []
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in TRAILS:
            unit = two_byte(lead, trail)
            if unit == DEFAULT:
                unit = 0  # undefined
            else:
                forward[(lead << 8) | trail] = unit
            doubles.append(unit)
        for trail in set(range(256)) - set(TRAILS):
            if two_byte(lead, trail) != DEFAULT:
                sys.exit('code %02X%02X defined outside the trail ranges' % (lead, trail))

    inverse = {}
    for code, unit in forward.items():
        if unit in inverse:
            sys.exit('U+%04X has two codes' % unit)
        inverse[unit] = code
        if wide[unit] != code:
            sys.exit('U+%04X does not convert back to %X' % (unit, code))
    best_fit = []
    for unit in range(65536):
        code = wide[unit]
        if code == DEFAULT and unit != DEFAULT:
            continue  # needs the default character: not convertible
        if inverse.get(unit) == code:
            continue
        best_fit.append((unit, code))

    out = sys.stdout
    out.write('// Code page 936 for the host build. Generated by tools/gen_cp936_table.py;\n')
    out.write('// do not edit, regenerate (see the script).\n')
    out.write('#include "platform/host/cp936_table.h"\n\n')
    out.write('namespace vornelix::platform::cp936 {\n\n')
    out.write('// clang-format off\n')
    out.write('const char16_t kSingleByte[256] = {\n')
    for row in range(0, 256, 8):
        out.write('  ' + ', '.join('0x%04X' % u for u in singles[row:row + 8]) + ',\n')
    out.write('};\n\n')
    out.write('const char16_t kDoubleByte[kLeadCount * kTrailCount] = {\n')
    for lead in range(LAST_LEAD - FIRST_LEAD + 1):
        row = doubles[lead * len(TRAILS):(lead + 1) * len(TRAILS)]
        out.write('  // lead 0x%02X\n' % (FIRST_LEAD + lead))
        for i in range(0, len(row), 10):
            out.write('  ' + ', '.join('0x%04X' % u for u in row[i:i + 10]) + ',\n')
    out.write('};\n\n')
    out.write('const BestFit kBestFit[kBestFitCount] = {\n')
    for i in range(0, len(best_fit), 4):
        out.write('  ' + ', '.join('{0x%04X, 0x%04X}' % p for p in best_fit[i:i + 4]) + ',\n')
    out.write('};\n\n')
    out.write('// clang-format on\n\n')
    out.write('} // namespace vornelix::platform::cp936\n')
    sys.stderr.write('%d codes, %d best-fit substitutions\n' % (len(forward), len(best_fit)))
    if len(best_fit) != 412:
        sys.stderr.write('note: kBestFitCount in cp936_table.h must be %d\n' % len(best_fit))


if __name__ == '__main__':
    main()
