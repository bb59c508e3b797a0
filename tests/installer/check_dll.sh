#!/bin/bash
# Checks the built plug-in's PE headers: the machine type, exactly the
# exports of src/plugin/export_list.h under their plain names, an empty
# list of static constructors, imports from system DLLs only (no
# compiler run time to ship beside it), the version resource, and at most
# MAX_BYTES bytes (and MAX_XZ_BYTES after xz -9e, which is about what it
# adds to every installer), when given.
#
#   check_dll.sh OBJDUMP DLL pei-i386|pei-x86-64 [MAX_BYTES [MAX_XZ_BYTES]]
set -u
objdump="$1" dll="$2" format="$3" max_bytes="${4:-}" max_xz_bytes="${5:-}"
status=0
fail() { echo "FAIL $(basename "$dll"): $*"; status=1; }

headers="$("$objdump" -p "$dll")" || { fail "objdump cannot read it"; exit 1; }
"$objdump" -f "$dll" | grep -q "file format $format" || fail "not $format"

# The names the one list of the exports gives, read by the preprocessor.
list="$(cd "$(dirname "$0")/../../src/plugin" && pwd)/export_list.h"
expected="$(printf '#include "%s"\n#define VORNELIX_NAME(name, ...) name\nVORNELIX_EXPORT_LIST(VORNELIX_NAME)\n' \
  "$list" | cpp -P - | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')"
[ -n "$expected" ] || { fail "no export names from $list"; exit 1; }
exports="$(printf '%s\n' "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([A-Za-z0-9_@]*\)$/\1/p' | sort | tr '\n' ' ')"
[ "${exports% }" = "$(echo "$expected" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')" ] \
  || fail "exports are [${exports% }], expected [$expected]"

allowed="KERNEL32.dll USER32.dll msvcrt.dll"
for import in $(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  case " $allowed " in
    *" $import "*) ;;
    *) fail "imports $import, which is not a system DLL" ;;
  esac
done

printf '%s\n' "$headers" | grep -q 'Resource Directory' &&
  LC_ALL=C grep -aqP 'V\x00S\x00_\x00V\x00E\x00R\x00S\x00I\x00O\x00N\x00_\x00I\x00N\x00F\x00O\x00' "$dll" ||
  fail "no version resource"

# No static constructors: the entry point runs none. The linker brackets
# the image's list of them with a word of all bits set and a null word,
# the list of destructors right after it the same way; every such pair of
# lists in the file must be empty, and there must be one.
case "$format" in pei-x86-64) word=8 ;; *) word=4 ;; esac
constructors="$(python3 - "$dll" "$word" <<'PY'
import sys
data, size = open(sys.argv[1], 'rb').read(), int(sys.argv[2])
ones, zero = b'\xff' * size, b'\0' * size
def words_until_zero(at):
    entries = []
    while data[at:at + size] not in (zero, ones, b'') and len(entries) < 256:
        entries.append(data[at:at + size])
        at += size
    return entries, at if data[at:at + size] == zero else None
found = []
for at in range(0, len(data) - 4 * size, size):
    if data[at:at + size] != ones:
        continue
    constructors, end = words_until_zero(at + size)
    if end is None or data[end + size:end + 2 * size] != ones:
        continue
    destructors, last = words_until_zero(end + 2 * size)
    if last is not None:
        found.append(len(constructors) + len(destructors))
print(' '.join(map(str, found)))
PY
)"
if [ -z "$constructors" ]; then
  fail "no list of static constructors found"
elif [ -n "$(printf '%s' "$constructors" | tr -d ' 0')" ]; then
  fail "static constructors or destructors in the image (entries of each pair of lists: $constructors)"
fi

if [ -n "$max_bytes" ]; then
  bytes=$(stat -c %s "$dll")
  [ "$bytes" -le "$max_bytes" ] || fail "$bytes bytes, more than $max_bytes"
fi
if [ -n "$max_xz_bytes" ]; then
  packed=$(xz -9e -c "$dll" | wc -c)
  [ "$packed" -le "$max_xz_bytes" ] || fail "$packed bytes after xz -9e, more than $max_xz_bytes"
fi

[ $status -eq 0 ] && echo "ok   $(basename "$dll"): $format, the listed exports, no static constructors, system imports only${max_bytes:+, within $max_bytes bytes}"
exit $status
