#!/bin/sh
# Runs the crypto benchmarks twice, OpenSSL as it is and then with AES-NI and
# SSSE3 masked off (OPENSSL_ia32cap), which leaves OpenSSL its compact
# table-free AES, and prints our speed against OpenSSL's for both runs.
#
# Usage: bench/run.sh BUILD_DIR   (a build of the "bench" configure preset)
set -eu

build=${1:?usage: $0 BENCH_BUILD_DIR}
exe=$build/bench/vornelix_crypto_bench
if [ ! -x "$exe" ]; then
  echo "$exe not found: cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

# The fastest of several repetitions, run in random order: other work on the
# machine only ever slows a repetition down, and both sides of a ratio come
# from the same run.
set -- --benchmark_repetitions="${REPETITIONS:-7}" --benchmark_min_warmup_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json
"$exe" --benchmark_list_tests=true >"$tmp/order.txt"
echo "run 1 of 2: OpenSSL as it is" >&2
env -u OPENSSL_ia32cap "$exe" "$@" >"$tmp/plain.json"
echo "run 2 of 2: OPENSSL_ia32cap=~0x200020000000000 (no AES-NI, no SSSE3)" >&2
OPENSSL_ia32cap="~0x200020000000000" "$exe" "$@" >"$tmp/masked.json"

python3 - "$tmp/order.txt" "$tmp/plain.json" "$tmp/masked.json" <<'PY'
import json
import sys

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def fastest(path):
    with open(path) as f:
        report = json.load(f)
    times = {}
    for run in report["benchmarks"]:
        if run.get("run_type") == "iteration":
            ns = run["real_time"] * SCALE[run["time_unit"]]
            name = run["run_name"]
            times[name] = min(ns, times.get(name, ns))
    return times


def pairs(order_path):
    """The measured names without their Ours_ prefix, in definition order."""
    with open(order_path) as f:
        return [line.strip()[len("Ours_"):] for line in f
                if line.startswith("Ours_")]


plain, masked = fastest(sys.argv[2]), fastest(sys.argv[3])


def cell(ns):
    return f"{ns / 1e6:.2f} ms" if ns >= 1e6 else f"{ns / 1e3:.2f} us" if ns >= 1e4 else f"{ns:.1f} ns"


print()
print("Time per operation (fastest repetition); ratio = OpenSSL time / our")
print("time, so above 1.00 means ours is faster.")
print()
head = ("benchmark", "ours", "OpenSSL", "ratio", "ours", "OpenSSL masked", "ratio")
rows = [head]
for name in pairs(sys.argv[1]):
    ours_p, ossl_p = plain["Ours_" + name], plain["OpenSSL_" + name]
    ours_m, ossl_m = masked["Ours_" + name], masked["OpenSSL_" + name]
    rows.append((name, cell(ours_p), cell(ossl_p), f"{ossl_p / ours_p:.2f}",
                 cell(ours_m), cell(ossl_m), f"{ossl_m / ours_m:.2f}"))
widths = [max(len(row[i]) for row in rows) for i in range(len(head))]
for i, row in enumerate(rows):
    print("  ".join(text.ljust(widths[j]) if j == 0 else text.rjust(widths[j])
                    for j, text in enumerate(row)))
    if i == 0:
        print("  ".join("-" * w for w in widths))
PY
