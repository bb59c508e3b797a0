#!/usr/bin/env python3
"""Checks a plug-in DLL's version resource from the PE file itself.

    check_version.py DLL VERSION PRODUCT-VERSION [i386|amd64]

Walks the resource directory to RT_VERSION, reads VS_FIXEDFILEINFO and the
StringFileInfo strings, and requires: the fixed file and product versions
equal VERSION (as a.b.c.0), the FileVersion string VERSION, the
ProductVersion string PRODUCT-VERSION (the version and the commit, "1.2.0
(commit HASH)"), ProductName "Vornelix", and a non-empty FileDescription;
and, when given, the machine type of the PE header. Prints what it found;
exits non-zero when anything is missing or wrong.
"""
import struct
import sys

RT_VERSION = 16


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections = struct.unpack_from("<H", data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        # The data directories follow the fixed part of the optional header,
        # which is 96 bytes for PE32 and 112 for PE32+.
        directories = optional + (96 if magic == 0x10B else 112)
        self.machine = struct.unpack_from("<H", data, pe + 4)[0]
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            entry = table + 40 * i
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((rva, max(vsize, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x lies in no section" % rva)

    def version_resource(self):
        if self.resource_rva == 0:
            raise ValueError("no resource directory")
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield name, target

        def first_leaf(target):
            while target & 0x80000000:
                target = next(entries(target & 0x7FFFFFFF))[1]
            rva, size = struct.unpack_from("<II", self.data, base + target)
            return self.data[self.offset(rva):self.offset(rva) + size]

        for name, target in entries(0):
            if name == RT_VERSION:
                return first_leaf(target)
        raise ValueError("no version resource (RT_VERSION)")


def parse_block(data, at):
    """One VS_VERSIONINFO-style block: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        block = parse_block(data, child)
        children.append(block)
        child = (block[3] + 3) & ~3
    return key, value, kind, end, children


def main():
    path, version, product_version = sys.argv[1], sys.argv[2], sys.argv[3]
    machine = sys.argv[4] if len(sys.argv) > 4 else None
    name = path
    try:
        with open(path, "rb") as f:
            pe = PeFile(f.read())
        resource = pe.version_resource()
        key, value, _, _, children = parse_block(resource, 0)
        if key != "VS_VERSION_INFO" or len(value) < 52:
            raise ValueError("the version resource has no VS_FIXEDFILEINFO")
        signature, _, fv_ms, fv_ls, pv_ms, pv_ls = struct.unpack_from("<IIIIII", value, 0)
        if signature != 0xFEEF04BD:
            raise ValueError("VS_FIXEDFILEINFO has a wrong signature")

        def dotted(ms, ls):
            return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

        strings = {}
        for child in children:
            if child[0] == "StringFileInfo":
                for table in child[4]:
                    for entry in table[4]:
                        strings[entry[0]] = entry[1].decode("utf-16-le").rstrip("\0")
        expected_fixed = version + ".0"
        problems = []
        if dotted(fv_ms, fv_ls) != expected_fixed:
            problems.append("fixed file version %s, expected %s" % (dotted(fv_ms, fv_ls), expected_fixed))
        if dotted(pv_ms, pv_ls) != expected_fixed:
            problems.append("fixed product version %s, expected %s" % (dotted(pv_ms, pv_ls), expected_fixed))
        for field, wanted in (("FileVersion", version), ("ProductVersion", product_version),
                              ("ProductName", "Vornelix")):
            if strings.get(field) != wanted:
                problems.append("%s is %r, expected %r" % (field, strings.get(field), wanted))
        machines = {"i386": 0x14C, "amd64": 0x8664}
        if machine and pe.machine != machines[machine]:
            problems.append("machine type %#x, expected %s" % (pe.machine, machine))
        if not strings.get("FileDescription"):
            problems.append("no FileDescription")
    except (OSError, ValueError, struct.error, UnicodeDecodeError, StopIteration) as error:
        print("FAIL %s: %s" % (name, error))
        return 1
    if problems:
        for problem in problems:
            print("FAIL %s: %s" % (name, problem))
        return 1
    print("ok   %s: version %s, %s %s, \"%s\"" % (name, strings["FileVersion"], strings["ProductName"],
                                              strings["ProductVersion"], strings["FileDescription"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
