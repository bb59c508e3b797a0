#!/bin/bash
# Checks the built plug-in's PE headers: the machine type, exactly the eight
# exports under their plain names, and imports from system DLLs only (no
# compiler run time to ship beside it).
#
#   check_dll.sh OBJDUMP DLL pei-i386|pei-x86-64
set -u
objdump="$1" dll="$2" format="$3"
status=0
fail() { echo "FAIL $(basename "$dll"): $*"; status=1; }

headers="$("$objdump" -p "$dll")" || { fail "objdump cannot read it"; exit 1; }
"$objdump" -f "$dll" | grep -q "file format $format" || fail "not $format"

expected="AES_ECB_128_Decrypt AES_ECB_128_Encrypt FindCharPos GbkToUtf8 UrlEncode Utf8ToGbk rFindCharPos substr"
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

[ $status -eq 0 ] && echo "ok   $(basename "$dll"): $format, the eight exports, system imports only"
exit $status
