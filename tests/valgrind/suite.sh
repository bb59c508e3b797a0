#!/bin/bash
# suite: valgrind memcheck
# The whole host unit-test suite under valgrind's memcheck, in a build of
# its own without sanitizers (build/valgrind, the host preset's settings).
# Fails on any memcheck error or definite leak, on any failing test, and
# when it found no test program to run.
# Logs: build/valgrind/memcheck/TEST.log.
set -u
cd "$(dirname "$0")/../.."
build="${VALGRIND_BUILD_DIR:-build/valgrind}"
jobs="${JOBS:-$(nproc)}"

command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
{ [ -f "$build/build.ninja" ] || cmake --preset host -B "$build" >/dev/null; } &&
  cmake --build "$build" -j "$jobs" || exit 1

# ctest knows every test and how it is run; each runs here under memcheck.
ctest --test-dir "$build" --show-only=json-v1 >"$build/tests.json" || exit 1
python3 - "$build" "$jobs" <<'PY'
import concurrent.futures, json, os, subprocess, sys

build, jobs = sys.argv[1], int(sys.argv[2])
tests = json.load(open(os.path.join(build, "tests.json")))["tests"]
logs = os.path.join(build, "memcheck")
os.makedirs(logs, exist_ok=True)
# 99 tells a memcheck finding from a test's own failure.
valgrind = ["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
            "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
            "--num-callers=40"]

# Cases too slow under memcheck, which runs threads one at a time on a
# simulated processor: the split sweep makes some 400 calls of up to 64
# threads each (under a second natively, many minutes here). They run
# natively in every other suite; memcheck still sees the same code through
# the program's other cases.
slow_cases = {
    "vornelix_cli_test": "-FastCipher.EncryptInPartsAgreesWithThePlainPath",
}

def is_program(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False

def run(test):
    name = test["name"]
    if not is_program(test["command"][0]):
        return name, None, None  # a script: memcheck would check its shell
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = dict(os.environ)
    for item in properties.get("ENVIRONMENT", []):
        key, _, value = item.partition("=")
        env[key] = value
    if name in slow_cases:
        env["GTEST_FILTER"] = slow_cases[name]
    log = os.path.join(logs, name + ".log")
    with open(log, "w") as out:
        code = subprocess.call(valgrind + ["--log-fd=1"] + test["command"], stdout=out,
                               stderr=subprocess.STDOUT, env=env,
                               cwd=properties.get("WORKING_DIRECTORY", build))
    return name, code, log

failed = skipped = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, code, log in pool.map(run, tests):
        if code is None:
            print("skip %s: not a program" % name)
            skipped += 1
            continue
        if code == 0:
            print("ok   %s" % name)
            continue
        failed += 1
        what = "memcheck errors or definite leaks" if code == 99 else "test failed (exit %d)" % code
        print("FAIL %s: %s, see %s" % (name, what, log))
        with open(log) as f:
            lines = [l for l in f if "ERROR SUMMARY" in l or "definitely lost" in l or "[  FAILED" in l]
        for line in lines[:6]:
            print("     " + line.rstrip())
programs = len(tests) - skipped
print("valgrind memcheck: %d passed, %d failed (test programs clean under memcheck)"
      % (programs - failed, failed))
if programs == 0:
    print("FAIL memcheck found no test program to run")
sys.exit(1 if failed or programs == 0 else 0)
PY
