#!/bin/bash
# run_preset.sh PRESET: configures the preset's build folder when it has
# none, builds it and runs its ctest with JOBS jobs (every core unless
# told), then removes the wine prefixes its tests made.
# run_preset.sh --remove-stale-prefixes: removes the prefixes an
# interrupted run, or an earlier layout that shared them, left behind.
set -u
cd "$(dirname "$0")/../.." || exit 1
. tests/support/wine_prefix.sh

if [ "${1:-}" = --remove-stale-prefixes ]; then
  # Every prefix is a folder named wineprefix* somewhere in build/.
  mapfile -t prefixes < <(find build -mindepth 2 -maxdepth 6 -type d -name 'wineprefix*' -prune \
    2>/dev/null)
  remove_wine_prefix build/wine/win32 build/wine/win64 "${prefixes[@]}"
  exit 0
fi

preset="$1"
jobs="${JOBS:-$(nproc)}"
{ [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null; } &&
  cmake --build --preset "$preset" -j "$jobs" &&
  ctest --preset "$preset" -j "$jobs"
status=$?
remove_wine_prefix "build/$preset/wineprefix" "build/$preset"/wineprefix-*
exit $status
