#!/bin/bash
# Builds and runs every test suite, then prints one summary line. Each suite
# runs even when an earlier one failed, so one report shows everything.
set -u
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
passed=() failed=()

suite() {
  local name="$1"; shift
  echo "=== $name"
  if "$@"; then passed+=("$name"); else failed+=("$name"); fi
}

preset() {
  local name="$1"
  { [ -f "build/$name/build.ninja" ] || cmake --preset "$name" >/dev/null; } &&
    cmake --build --preset "$name" -j "$jobs" &&
    ctest --preset "$name" -j "$jobs"
}

suite "host unit tests" preset host
suite "sanitizer unit tests (ASan, UBSan)" preset asan
suite "Windows x86 DLL: unit tests under wine, DLL headers, installers" preset mingw32
suite "Windows amd64 DLL: unit tests under wine64, DLL headers, installers" preset mingw64
for extra in tests/*/suite.sh; do
  [ -x "$extra" ] && suite "$(sed -n 's/^# suite: //p' "$extra")" "$extra"
done

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "make test: all ${#passed[@]} suites passed"
else
  printf 'FAILED: %s\n' "${failed[@]}"
  echo "make test: ${#failed[@]} of $(( ${#passed[@]} + ${#failed[@]} )) suites failed"
  exit 1
fi
