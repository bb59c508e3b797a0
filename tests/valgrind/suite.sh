#!/bin/bash
# labels: slow
# suite: valgrind memcheck
# Every host unit-test program under valgrind's memcheck (ctest -T
# memcheck), in a build of its own without sanitizers (build/valgrind, the
# host preset's settings). A memcheck error or a definite leak fails the
# test (exit status 99), as does a failing case or a build with no test.
# Logs: build/valgrind/Testing/Temporary/MemoryChecker.*.log.
set -u
cd "$(dirname "$0")/../.." || exit 1
build="${VALGRIND_BUILD_DIR:-build/valgrind}"
jobs="${JOBS:-$(nproc)}"

command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
{ [ -f "$build/build.ninja" ] || cmake --preset host -B "$build" >/dev/null; } &&
  cmake --build "$build" -j "$jobs" >/dev/null || exit 1

# Scripts (label script) are left out: memcheck would check their
# interpreter.
ctest --test-dir "$build" -T memcheck -L unit -LE script -j "$jobs" --no-tests=error \
  --output-on-failure --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite "MemoryCheckCommandOptions=--error-exitcode=99 --leak-check=full \
--show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=40"
