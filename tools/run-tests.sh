#!/bin/bash
# Builds and runs every test suite, then prints one summary line. Each suite
# runs even when an earlier one failed, so one report shows everything.
#
# A suite passes only when it ran something and nothing failed: the presets
# through ctest (which fails a preset without tests, and a program in which
# every test was skipped), every tests/*/suite.sh through its exit status
# and its closing tally line, "NAME: N passed, M failed", which must count
# at least one check, or a line "NAME: skipped" where what the suite needs
# is not on this machine (it is named in the summary). A listed suite that
# cannot run (no run bit, no "# suite:" line) fails the run too.
set -u
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
passed=() failed=() skipped=()

suite() {
  local name="$1"; shift
  echo "=== $name"
  if "$@"; then passed+=("$name"); else failed+=("$name"); fi
}

preset() {
  local name="$1" status
  { [ -f "build/$name/build.ninja" ] || cmake --preset "$name" >/dev/null; } &&
    cmake --build --preset "$name" -j "$jobs" &&
    ctest --preset "$name" -j "$jobs"
  status=$?
  remove_wine_prefix "build/$name/wineprefix" "build/$name"/wineprefix-*
  return $status
}

# Every suite that runs wine has a prefix of its own (0.6 GB for 32 bits,
# 1.3 GB for 64), removed when the suite is done, so that a run leaves none.
. tests/support/wine_prefix.sh

# Runs a suite script, shows its output and holds it to its tally line.
script_suite() {
  local script="$1" log status tally
  if [ ! -x "$script" ]; then
    echo "FAIL $script is listed but cannot run: it is not executable"
    return 1
  fi
  if ! grep -q '^# suite: ' "$script"; then
    echo "FAIL $script has no \"# suite: NAME\" line"
    return 1
  fi
  log="$(mktemp)"
  "$script" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  tally="$(grep -E '^[^:]+: [0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)"
  skipped_line="$(grep -E '^[^:]+: skipped$' "$log" | tail -n 1)"
  rm -f "$log"
  [ "$status" -eq 0 ] || return 1
  # A suite whose tools are absent from this machine says so instead.
  if [ -z "$tally" ] && [ -n "$skipped_line" ]; then
    skipped+=("$script")
    return 0
  fi
  if [ -z "$tally" ]; then
    echo "FAIL $script printed no tally line (\"NAME: N passed, M failed\")"
    return 1
  fi
  if [[ "$tally" =~ :\ 0\ passed,\ 0\ failed ]]; then
    echo "FAIL $script ran nothing: $tally"
    return 1
  fi
  if [[ ! "$tally" =~ \ 0\ failed ]]; then
    echo "FAIL $script counted failures yet exited 0: $tally"
    return 1
  fi
}

suite "host unit tests" preset host
suite "sanitizer unit tests (ASan, UBSan)" preset asan
suite "Windows x86 DLL: unit tests under wine, DLL headers, installers" preset mingw32
suite "Windows amd64 DLL: unit tests under wine64, DLL headers, installers" preset mingw64
for extra in tests/*/suite.sh; do
  name="$(sed -n 's/^# suite: //p' "$extra")"
  suite "${name:-$extra}" script_suite "$extra"
done

# Left by an interrupted run, or by an earlier layout that shared them.
for prefix in build/wine/win32 build/wine/win64 build/mingw32/tests/installer/work/wineprefix-* \
  build/mingw64/tests/installer/work/wineprefix-* build/mingw32/tests/installer/ending/work/wineprefix \
  build/package-test/wineprefix-* \
  build/compile-time-test/wineprefix-* build/windows-makensis-test/wineprefix-*; do
  remove_wine_prefix "$prefix"
done

echo
[ ${#skipped[@]} -eq 0 ] || printf 'SKIPPED (its tools are missing here): %s\n' "${skipped[@]}"
if [ ${#failed[@]} -eq 0 ]; then
  echo "make test: all ${#passed[@]} suites passed"
else
  printf 'FAILED: %s\n' "${failed[@]}"
  echo "make test: ${#failed[@]} of $(( ${#passed[@]} + ${#failed[@]} )) suites failed"
  exit 1
fi
