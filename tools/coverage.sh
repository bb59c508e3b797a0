#!/bin/bash
# Line coverage of src/ from the host build's unit tests alone (no fuzz
# seeds, no command-line tool, no wine): builds the coverage preset (gcc
# --coverage), runs its ctest, then reads every object's gcov data and
# prints, per source file of src/, the lines run and the executable lines,
# then the total. Lines no test reached are listed in
# build/coverage/uncovered.txt as FILE:LINE.
#
#   tools/coverage.sh
set -u
cd "$(dirname "$0")/.."
build=build/coverage
jobs="${JOBS:-$(nproc)}"

{ [ -f "$build/build.ninja" ] || cmake --preset coverage >/dev/null; } &&
  cmake --build --preset coverage -j "$jobs" >/dev/null || exit 1
# Counts from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
ctest --preset coverage -j "$jobs" >"$build/ctest.log" 2>&1 ||
  { cat "$build/ctest.log"; echo "coverage: the unit tests failed"; exit 1; }

python3 - "$PWD" "$build" <<'PY'
import collections, gzip, json, os, subprocess, sys

root = sys.argv[1]
build = os.path.join(root, sys.argv[2])
src = os.path.join(root, "src") + os.sep
# line -> run at least once, per file; a header counts once however many
# objects compile it.
lines = collections.defaultdict(dict)
gcdas = [os.path.join(d, f) for d, _, fs in os.walk(build) for f in fs if f.endswith(".gcda")]
if not gcdas:
    sys.exit("coverage: no gcov data: did the tests run?")
for gcda in gcdas:
    out = subprocess.run(["gcov", "--json-format", "--stdout", "-o", os.path.dirname(gcda), gcda],
                         cwd=build, capture_output=True, check=True).stdout
    for chunk in out.decode().splitlines():
        if not chunk.strip():
            continue
        for f in json.loads(chunk)["files"]:
            path = os.path.normpath(os.path.join(build, f["file"]))
            if not path.startswith(src):
                continue
            seen = lines[path[len(src):]]
            for line in f["lines"]:
                number = line["line_number"]
                seen[number] = seen.get(number, False) or line["count"] > 0
total_run = total = 0
with open(os.path.join(build, "uncovered.txt"), "w") as uncovered:
    print("%-36s %6s %6s %7s" % ("src/", "run", "lines", "cover"))
    for name in sorted(lines):
        seen = lines[name]
        run = sum(seen.values())
        total_run += run
        total += len(seen)
        print("%-36s %6d %6d %6.1f%%" % (name, run, len(seen), 100.0 * run / len(seen)))
        for number in sorted(n for n, hit in seen.items() if not hit):
            uncovered.write("src/%s:%d\n" % (name, number))
print("%-36s %6d %6d %6.1f%%" % ("total", total_run, total, 100.0 * total_run / total))
PY
