#!/bin/bash
# Every export in a real installer against the System::Call floor: builds
# bench/installer/exports.nsi for each target, runs it under wine with ANSI
# code page 936 in a wine prefix of its own under WORK, and appends its
# loops to OUT as "<target> <row> <calls> <microseconds>". bench/run.sh
# runs it and prints the rows; bench/installer/budget.py OUT prints them by
# hand. Fails when a result was wrong, the installer did not finish, or an
# export of src/plugin/export_list.h has no row of each size.
#
# Usage: bench/installer/exports.sh WORK OUT MINGW32_BUILD MINGW64_BUILD
#   TARGETS (default "x86-unicode amd64-unicode x86-ansi"), CALLS (default 10000
#   per loop of a typical call and of the floor), ROUNDS (default 5).
set -eu
work=$1 out=$2 mingw32=$3 mingw64=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
exports=$(grep -v '^//' "$root/src/plugin/export_list.h" | grep -o 'X([A-Za-z0-9_]*,' | sed 's/^X(//; s/,$//')
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

for target in ${TARGETS:-x86-unicode amd64-unicode x86-ansi}; do
  case $target in
    x86-unicode) dir=$mingw32/src arch=win32 ;;
    amd64-unicode) dir=$mingw64/src arch=win64 ;;
    x86-ansi) dir=$mingw32/src/x86-ansi arch=win32 ;;
    *) echo "no such target: $target" >&2; exit 2 ;;
  esac
  echo "installer under wine: every export, $target" >&2
  mkdir -p "$work/$target"
  run=$(cd "$work/$target" && pwd)
  makensis -V2 "-DVX_PLUGIN_DIR=$(cd "$dir" && pwd)" "-DVX_TARGET=$target" \
    "-DVX_OUTFILE=$run/exports.exe" "-DVX_CALLS=${CALLS:-10000}" "-DVX_ROUNDS=${ROUNDS:-5}" \
    "$root/bench/installer/exports.nsi" >"$run/makensis.log" 2>&1 ||
    { cat "$run/makensis.log" >&2; exit 1; }
  rm -f "$run/timings.txt"
  (cd "$run" && export WINEPREFIX="$work/wineprefix-$arch" WINEARCH=$arch &&
    LC_ALL=zh_CN.UTF-8 wine "$run/exports.exe" /S && wineserver -w) >/dev/null 2>&1
  tr -d '\r' <"$run/timings.txt" >"$run/t.txt"
  grep -q '^done' "$run/t.txt" || { echo "$target: the benchmark did not finish" >&2; exit 1; }
  if grep '^wrong' "$run/t.txt" >&2; then exit 1; fi
  for name in $exports; do
    for size in typical longest; do
      grep -q "^$name/$size " "$run/t.txt" ||
        { echo "$target: no row $name/$size in exports.nsi" >&2; exit 1; }
    done
  done
  grep -v '^done' "$run/t.txt" | sed "s/^/$target /" >>"$out"
done
