#!/bin/sh
# The host's code-page stand-in against the Windows build's system
# conversions under wine with ANSI code page 936, case by case.
#
#   tests/encoding/differential.sh HOST_BUILD MINGW_BUILD
#
# Runs vornelix_codepage_dump from both build trees (every UTF-16 unit,
# texts with surrogate pairs, every byte and two-byte sequence, UTF-8 edge
# sequences; see codepage_dump.cpp), prints each case whose results differ
# with both sides, and exits 1 if any does. It runs wine in a 32-bit prefix
# of its own, removed at its end.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 HOST_BUILD MINGW_BUILD" >&2
  exit 2
fi
host_dump=$1/tests/encoding/vornelix_codepage_dump
windows_dump=$2/tests/encoding/vornelix_codepage_dump.exe
for program in "$host_dump" "$windows_dump"; do
  if [ ! -x "$program" ] && [ ! -f "$program" ]; then
    echo "$0: $program not built" >&2
    exit 2
  fi
done

work=$(mktemp -d)
# A prefix of its own, removed with the rest: wine programs of other suites
# side by side in one prefix were seen to fail to start.
WINEPREFIX=$work/wineprefix
WINEARCH=win32
export WINEPREFIX WINEARCH
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

"$host_dump" > "$work/host.txt"
WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 wine "$windows_dump" > "$work/windows.txt"
wineserver -w

if [ "$(head -n 1 "$work/windows.txt")" != "ansi-code-page 936" ]; then
  echo "$0: wine did not run under ANSI code page 936: $(head -n 1 "$work/windows.txt")" >&2
  exit 2
fi

# Same inputs in the same order on both sides, so line N is case N.
if paste -d '\n' "$work/host.txt" "$work/windows.txt" | awk '
  NR % 2 == 1 { host = $0; next }
  {
    cases++
    if (host != $0) {
      differ++
      split(host, kind, " ")
      by_kind[kind[1]]++
      if (differ <= 50) { print "host:    " host; print "windows: " $0 }
    }
  }
  END {
    if (cases == 0) { print "differential: 0 passed, 0 failed (no cases)"; exit 1 }
    if (differ == 0) { printf "differential: %d passed, 0 failed (every case equal)\n", cases; exit 0 }
    if (differ > 50) print "..."
    for (k in by_kind) printf "  %s: %d differ\n", k, by_kind[k]
    printf "differential: %d passed, %d failed (cases that differ)\n", cases - differ, differ
    exit 1
  }'; then
  exit 0
fi
exit 1
