#!/bin/bash
# labels: slow
# suite: fuzz targets, brief
# Builds the libFuzzer targets (fuzz preset: clang, ASan, UBSan) and runs
# each for a few seconds on its corpus, so that they keep building and the
# seeds keep passing. Long runs are `make fuzz`.
set -u
cd "$(dirname "$0")/../.."
seconds="${FUZZ_BRIEF_SECONDS:-5}"
jobs="${JOBS:-$(nproc)}"

{ [ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null; } &&
  cmake --build --preset fuzz -j "$jobs" || exit 1

# Every seed must pass the checks as it is, before any mutation.
shopt -s nullglob
targets=0
for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  targets=$((targets + 1))
  name="$(basename "$fuzzer" _fuzzer)"
  "$fuzzer" -runs=0 -artifact_prefix=build/fuzz/seeds- "fuzz/corpus/$name" \
    >"build/fuzz/seeds-$name.log" 2>&1 ||
    { echo "FAIL $name: a seed breaks a check"; tail -20 "build/fuzz/seeds-$name.log"; exit 1; }
done
fuzz/run.sh build/fuzz "$seconds" || exit 1
# run.sh has failed by now unless every target it found ran clean.
echo "fuzz targets: $targets passed, 0 failed"
