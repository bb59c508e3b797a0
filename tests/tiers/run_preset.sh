#!/bin/bash
# run_preset.sh PRESET: configures the preset's build folder when it has
# none, builds it and runs its ctest with JOBS jobs (every core unless
# told), then removes the wine prefixes its tests made.
# run_preset.sh --remove-stale-prefixes: removes the prefixes an
# interrupted run, or an earlier layout that shared them, left behind.
set -u
cd "$(dirname "$0")/../.."
. tests/support/wine_prefix.sh

if [ "${1:-}" = --remove-stale-prefixes ]; then
  remove_wine_prefix build/wine/win32 build/wine/win64 build/mingw32/wineprefix \
    build/mingw64/wineprefix build/mingw32/wineprefix-* build/mingw64/wineprefix-* \
    build/mingw32/tests/installer/work/wineprefix-* build/mingw64/tests/installer/work/wineprefix-* \
    build/mingw32/tests/installer/ending/work/wineprefix build/package-test/wineprefix-* \
    build/compile-time-test/wineprefix-*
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
