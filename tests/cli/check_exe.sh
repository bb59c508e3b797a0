#!/bin/bash
# vornelix.exe is a 32-bit console program that imports system DLLs only,
# so it runs from the unpacked zip with nothing beside it.
#
#   check_exe.sh OBJDUMP EXE
set -u
objdump="$1" exe="$2"
status=0
fail() { echo "FAIL $(basename "$exe"): $*"; status=1; }
headers="$("$objdump" -p "$exe")" || { fail "objdump cannot read it"; exit 1; }
"$objdump" -f "$exe" | grep -q "file format pei-i386" || fail "not pei-i386"
printf '%s\n' "$headers" | grep -q "^Subsystem.*(Windows CUI)" || fail "not a console program"
allowed="KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll"
imports="$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')"
[ -n "$imports" ] || fail "no imports found"
for import in $imports; do
  case " $allowed " in
    *" $import "*) ;;
    *) fail "imports $import, which is not a system DLL" ;;
  esac
done
[ $status -eq 0 ] && echo "ok   $(basename "$exe"): pei-i386 console program, system imports only"
exit $status
