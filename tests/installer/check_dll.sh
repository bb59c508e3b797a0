#!/bin/bash
# Checks the built plug-in's PE headers: the machine type, exactly the
# exports of src/plugin/export_list.h under their plain names, imports from system DLLs only (no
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
expected="$(printf '#include "%s"\n#define VORNELIX_NAME(name, body, pops, pushes) name\nVORNELIX_EXPORT_LIST(VORNELIX_NAME)\n' \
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

if [ -n "$max_bytes" ]; then
  bytes=$(stat -c %s "$dll")
  [ "$bytes" -le "$max_bytes" ] || fail "$bytes bytes, more than $max_bytes"
fi
if [ -n "$max_xz_bytes" ]; then
  packed=$(xz -9e -c "$dll" | wc -c)
  [ "$packed" -le "$max_xz_bytes" ] || fail "$packed bytes after xz -9e, more than $max_xz_bytes"
fi

[ $status -eq 0 ] && echo "ok   $(basename "$dll"): $format, the listed exports, system imports only${max_bytes:+, within $max_bytes bytes}"
exit $status
