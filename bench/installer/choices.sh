#!/bin/bash
# When the plug-in pays: runs bench/installer/choices.nsi, a real installer
# that does each task with Vornelix and with what a script would use
# instead (a StrCpy loop, ${StrLoc}, System::Call of the Windows functions,
# CryptoAPI through System), under wine with ANSI code page 936, and prints
# each cost per call (the median of the rounds) with the ratio.
#
# Usage: bench/installer/choices.sh [MINGW32_BUILD [MINGW64_BUILD]]
#   (default build/mingw32 and build/mingw64; the amd64 row group only
#   when that build has its DLL). ROUNDS (default 5).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
mingw32=${1:-$root/build/mingw32}
mingw64=${2:-$root/build/mingw64}
tmp=$(mktemp -d)
. "$root/tests/support/wine_prefix.sh"
# set +e: a wineserver that has already gone must not stop the clean-up.
trap 'set +e; remove_wine_prefix "$tmp"/wineprefix-*; rm -rf "$tmp"' EXIT INT TERM
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

for target in x86-unicode amd64-unicode; do
  if [ "$target" = x86-unicode ]; then dir=$mingw32/src arch=win32; else dir=$mingw64/src arch=win64; fi
  if [ ! -f "$dir/Vornelix.dll" ]; then
    echo "$target: no $dir/Vornelix.dll, skipped" >&2
    continue
  fi
  work=$tmp/$target
  mkdir -p "$work"
  makensis -V2 "-DVX_PLUGIN_DIR=$(cd "$dir" && pwd)" "-DVX_TARGET=$target" \
    "-DVX_OUTFILE=$work/choices.exe" "-DVX_ROUNDS=${ROUNDS:-5}" \
    "$root/bench/installer/choices.nsi" >"$work/makensis.log" 2>&1 ||
    { cat "$work/makensis.log" >&2; exit 1; }
  echo "$target: running under wine" >&2
  (cd "$work" && export WINEPREFIX="$tmp/wineprefix-$arch" WINEARCH=$arch &&
    LC_ALL=zh_CN.UTF-8 wine "$work/choices.exe" /S && wineserver -w) >/dev/null 2>&1
  tr -d '\r' <"$work/timings.txt" >"$work/t.txt"
  grep -q '^done' "$work/t.txt" || { echo "$target: the benchmark did not finish" >&2; exit 1; }
  if grep '^wrong' "$work/t.txt" >&2; then exit 1; fi
  python3 - "$target" "$work/t.txt" <<'PY'
import statistics, sys
target, path = sys.argv[1], sys.argv[2]
costs, order = {}, []
for line in open(path):
    parts = line.split()
    if len(parts) != 4:
        continue
    case, way, calls, ms = parts[0], parts[1], int(parts[2]), int(parts[3])
    if (case, way) not in costs:
        costs[(case, way)] = []
        order.append((case, way))
    costs[(case, way)].append(ms * 1000.0 / calls)
print("%s: microseconds per call, median of %d rounds; ratio = its cost / the plug-in's"
      " (the first way's where the plug-in has none)"
      % (target, len(next(iter(costs.values())))))
for case, way in order:
    base = (case, "plug-in") if (case, "plug-in") in costs else next(k for k in order if k[0] == case)
    ours = statistics.median(costs[base])
    cost = statistics.median(costs[(case, way)])
    print("  %-18s %-22s %12.2f us  %10.2fx" % (case, way, cost, cost / ours))
PY
done
