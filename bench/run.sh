#!/bin/sh
# Runs every benchmark and prints one table: each figure of ours beside its
# reference, measured in the same run, with the ratio.
#
# - The crypto benchmarks run twice, OpenSSL as it is and then with AES-NI
#   and SSSE3 masked off (OPENSSL_ia32cap), which leaves OpenSSL its compact
#   table-free AES; each AES figure appears once against either.
# - The encoding, search and per-call benchmarks run once.
# - The peak heap of one call of each export is counted by a program that
#   interposes the C allocator.
# - The Windows loader calls the real Vornelix.dll under wine (ANSI code
#   page 936). It needs the mingw32 build: MINGW32_BUILD (default
#   build/mingw32), configured with the mingw32 preset when missing; the
#   row group is skipped when mingw-w64 or wine is not installed.
#
# Usage: bench/run.sh BUILD_DIR   (a build of the "bench" configure preset)
# - Every export in a real installer (bench/installer/exports.sh: makensis
#   and wine, x86, amd64 and x86 ANSI), a typical call and one at the longest string,
#   against the floor of a plug-in call, System::Call of GetTickCount in
#   the same installer, with the budget of each; the amd64 DLL comes from
#   MINGW64_BUILD (default build/mingw64), configured with the mingw64
#   preset when missing.
# - The loader also times one load-call-unload of substr against a plug-in
#   with no C run time (bench/loader/bare_plugin.cpp).
# - The DLLs' sizes, and the x86 one's xz -9e size, against their goals.
# - The tool's encrypt and decrypt of a large text against iconv and
#   OpenSSL's table code in a pipeline (bench/cli.sh), the tool of this
#   build (Release).
#
# Environment: REPETITIONS (default 5), LOADER_SECONDS (default 0.2, per
# repetition of a loader measurement), INSTALLER_CALLS (default 10000, per
# loop of a typical installer call and of the floor; a fifth of it for the
# longest calls), MINGW32_BUILD, MINGW64_BUILD,
# OLD_VORNELIX (another build of the tool, timed and measured beside this
# one: the tool rows of a change side by side).
set -eu

build=${1:?usage: $0 BENCH_BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
for exe in vornelix_crypto_bench encoding/vornelix_encoding_bench \
  search/vornelix_search_bench plugin/vornelix_call_bench \
  plugin/vornelix_heap_bench ../tools/cli/vornelix; do
  if [ ! -x "$build/bench/$exe" ]; then
    echo "$build/bench/$exe not found: cmake --preset bench && cmake --build --preset bench" >&2
    exit 1
  fi
done
build=$(cd "$build" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

# Medians of several repetitions: the figures are compared within one run,
# where both sides see the same machine.
repetitions=${REPETITIONS:-5}
set -- --benchmark_repetitions="$repetitions" --benchmark_min_warmup_time=0.2 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json

run() { # NAME EXE [FLAGS...]: the listing and the JSON report of one program
  name=$1 exe=$build/bench/$2
  shift 2
  "$exe" --benchmark_list_tests=true >"$tmp/$name.order"
  "$exe" "$@" >"$tmp/$name.json"
}

echo "crypto, run 1 of 2: OpenSSL as it is" >&2
env -u OPENSSL_ia32cap "$build/bench/vornelix_crypto_bench" "$@" >"$tmp/crypto.json"
"$build/bench/vornelix_crypto_bench" --benchmark_list_tests=true >"$tmp/crypto.order"
echo "crypto, run 2 of 2: OPENSSL_ia32cap=~0x200020000000000 (no AES-NI, no SSSE3)" >&2
OPENSSL_ia32cap="~0x200020000000000" "$build/bench/vornelix_crypto_bench" "$@" \
  >"$tmp/crypto-masked.json"
# The rest measure microseconds or less per iteration: 0.2 s of them per
# repetition is plenty, and keeps the whole run within minutes.
echo "encoding" >&2
run encoding encoding/vornelix_encoding_bench "$@" --benchmark_min_time=0.2
echo "search" >&2
run search search/vornelix_search_bench "$@" --benchmark_min_time=0.2
echo "per call through the host frame" >&2
run call plugin/vornelix_call_bench "$@" --benchmark_min_time=0.2
echo "peak heap of one call" >&2
"$build/bench/plugin/vornelix_heap_bench" >"$tmp/heap.txt"
echo "the tool beside iconv | openssl" >&2
"$root/bench/cli.sh" "$build/tools/cli/vornelix" "$tmp/cli.txt" ${OLD_VORNELIX:+"$OLD_VORNELIX"}

# The loader under wine, against the DLL of the mingw32 build.
loader_note=""
mingw=${MINGW32_BUILD:-$root/build/mingw32}
if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  loader_note="skipped: mingw-w64 (i686, posix) or wine is not installed"
else
  echo "loader under wine: building the DLL and the loader" >&2
  if [ ! -f "$mingw/build.ninja" ]; then
    (cd "$root" && cmake --preset mingw32) >"$tmp/mingw.log" 2>&1 ||
      { cat "$tmp/mingw.log" >&2; exit 1; }
  fi
  mingw=$(cd "$mingw" && pwd)
  cmake --build "$mingw" --target Vornelix VornelixAnsi >"$tmp/mingw.log" 2>&1 ||
    { cat "$tmp/mingw.log" >&2; exit 1; }
  # The loader is part of the mingw32 build when that includes bench/loader;
  # otherwise it is built on its own beside the benchmarks.
  if cmake --build "$mingw" --target vornelix_loader_bench >/dev/null 2>&1; then
    loader=$mingw/bench/loader/vornelix_loader_bench.exe
  else
    if ! { cmake -S "$root/bench/loader" -B "$build/loader" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" &&
      cmake --build "$build/loader"; } >"$tmp/loader.log" 2>&1; then
      cat "$tmp/loader.log" >&2
      exit 1
    fi
    loader=$build/loader/vornelix_loader_bench.exe
  fi
  echo "loader under wine: measuring" >&2
  export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  env LC_ALL=zh_CN.UTF-8 wine "$loader" "$(winepath -w "$mingw/src/Vornelix.dll" 2>/dev/null)" \
    "${LOADER_SECONDS:-0.2}" "$repetitions" \
    "$(winepath -w "$(dirname "$loader")/vornelix_bare_plugin.dll" 2>/dev/null)" \
    >"$tmp/loader.txt" 2>"$tmp/loader.err" ||
    { cat "$tmp/loader.err" >&2; exit 1; }
  wineserver -w
  loader_note=$(grep -m1 "ANSI code page" "$tmp/loader.err" || true)
  unset WINEPREFIX
fi

# Every export in real installers, and the DLLs' sizes.
mingw64=${MINGW64_BUILD:-$root/build/mingw64}
installer_note=""
if ! command -v makensis >/dev/null || ! command -v wine >/dev/null ||
  ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  installer_note="skipped: makensis, wine or mingw-w64 (x86_64) is not installed"
else
  if [ ! -f "$mingw64/build.ninja" ]; then
    (cd "$root" && cmake --preset mingw64) >"$tmp/mingw64.log" 2>&1 ||
      { cat "$tmp/mingw64.log" >&2; exit 1; }
  fi
  mingw64=$(cd "$mingw64" && pwd)
  cmake --build "$mingw64" --target Vornelix >"$tmp/mingw64.log" 2>&1 ||
    { cat "$tmp/mingw64.log" >&2; exit 1; }
  CALLS=${INSTALLER_CALLS:-10000} ROUNDS=$repetitions \
    "$root/bench/installer/exports.sh" "$build/installer-bench" "$tmp/installer.txt" \
    "$mingw" "$mingw64"
  {
    echo "x86-unicode $(stat -c %s "$mingw/src/Vornelix.dll") $(xz -9e -c "$mingw/src/Vornelix.dll" | wc -c)"
    echo "amd64-unicode $(stat -c %s "$mingw64/src/Vornelix.dll") $(xz -9e -c "$mingw64/src/Vornelix.dll" | wc -c)"
  } >"$tmp/sizes.txt"
fi

model=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
cores=$(nproc)

python3 - "$tmp" "$model" "$cores" "$loader_note" "$installer_note" "$root" <<'PY'
import json
import os
import sys

tmp, model, cores, loader_note, installer_note, root = sys.argv[1:7]
sys.path.insert(0, os.path.join(root, "bench", "installer"))
import budget  # noqa: E402
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians(name):
    with open(os.path.join(tmp, name + ".json")) as f:
        report = json.load(f)
    times, single = {}, {}
    for run in report["benchmarks"]:
        ns = run["real_time"] * SCALE[run["time_unit"]]
        if run.get("aggregate_name") == "median":
            times[run["run_name"]] = ns
        elif run.get("run_type") == "iteration":
            single[run["run_name"]] = ns  # REPETITIONS=1 gives no aggregates
    return times or single


def ours_names(name):
    """The measured names without their Ours_ prefix, in definition order."""
    with open(os.path.join(tmp, name + ".order")) as f:
        return [line.strip()[len("Ours_"):] for line in f
                if line.startswith("Ours_")]


def lines(name):
    path = os.path.join(tmp, name + ".txt")
    if not os.path.exists(path):
        return {}, []
    values, order = {}, []
    with open(path) as f:
        for line in f:
            key, value = line.split()
            values[key] = float(value)
            if key.startswith("Ours_"):
                order.append(key[len("Ours_"):])
    return values, order


def duration(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e4:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.1f} ns"


def size(count):
    return f"{count / 1024:.1f} KiB" if count >= 1024 else f"{count:.0f} B"


def rate(per_second):
    if per_second < 1e3:
        return f"{per_second:.0f} /s"
    if per_second >= 1e6:
        return f"{per_second / 1e6:.2f} M/s"
    return f"{per_second / 1e3:.1f} k/s"


# Which reference each prefix stands for, by benchmark.
REFERENCES = {
    "Base64Encode": ("OpenSSL_", "OpenSSL EVP_EncodeBlock"),
    "Base64Decode": ("OpenSSL_", "OpenSSL EVP_DecodeBlock"),
    "WideToGbk": ("Iconv_", "glibc iconv CP936"),
    "GbkToWide": ("Iconv_", "glibc iconv CP936"),
    "UrlEncodeBytes": ("Loop_", "plain loop"),
}

rows = []  # (figure, ours, reference, reference value, ratio) or a heading


def heading(text):
    rows.append(text)


def row(figure, ours, reference, theirs, ratio, against=""):
    rows.append((figure, ours, reference, theirs, f"{ratio:.2f}", against))


heading("AES: time per operation, OpenSSL as it is and with AES-NI/SSSE3 masked")
plain, masked = medians("crypto"), medians("crypto-masked")
for name in ours_names("crypto"):
    for times, label in ((plain, "OpenSSL"), (masked, "OpenSSL, masked")):
        ours, theirs = times["Ours_" + name], times["OpenSSL_" + name]
        row(name, duration(ours), label, duration(theirs), theirs / ours)

heading("Codecs and conversions: time for 1 MiB (code page 936 bytes for text)")
times = medians("encoding")
for name in ours_names("encoding"):
    prefix, label = REFERENCES[name]
    ours, theirs = times["Ours_" + name], times[prefix + name]
    row(name + " 1 MiB", duration(ours), label, duration(theirs), theirs / ours)

heading("Searches at 8191 units, needle length last: time per search")
times = medians("search")
for name in ours_names("search"):
    reference = "std::u16string_view::" + ("rfind" if name.startswith("r") else "find")
    ours, theirs = times["Ours_" + name], times["Std_" + name]
    row(name, duration(ours), reference, duration(theirs), theirs / ours)

heading("Per call through the host frame (push, call, pop): time per call")
times = medians("call")
for name in ours_names("call"):
    ours, theirs = times["Ours_" + name], times["Frame_" + name]
    row(name, duration(ours), "frame alone", duration(theirs), theirs / ours)

heading("Peak heap of one call: growth of the live heap during the call")
values, order = lines("heap")
for name in order:
    ours, theirs = values["Ours_" + name], values["Frame_" + name]
    row(name, size(ours), "frame alone", size(theirs), theirs / ours)

values, _ = lines("cli")
if values:
    heading(f"The tool on 6,000,000 characters ({values['Bytes'] / 2**20:.1f} MiB of UTF-8) "
            "against the pipeline, OpenSSL masked: time per run (goal: ratio 1.00 or more)")
    for name, reference in (("encrypt", "iconv | openssl enc"),
                            ("decrypt", "openssl enc -d | iconv")):
        theirs = values["Pipeline_" + name]
        for side, label in (("Ours", ""), ("Old", " (old tool)")):
            if f"{side}_{name}" in values:
                ours = values[f"{side}_{name}"]
                row(f"vornelix {name}{label}", duration(ours), reference,
                    duration(theirs), theirs / ours)
    heading("The tool's peak resident memory against its input (goal: 4.00 or"
            " less; the ratio is the goal over ours)")
    for key in [k for k in values if k.startswith("MemoryOurs_")] + \
            [k for k in values if k.startswith("MemoryOld_")]:
        side, name = key[len("Memory"):].split("_", 1)
        label = " (old tool)" if side == "Old" else ""
        row(f"vornelix {name}{label}", f"{values[key]:.2f} x", "goal", "4.00 x",
            4.0 / values[key])

heading("Real DLL under wine, from the loader: calls per second"
        + (f" ({loader_note})" if loader_note else ""))
values, order = lines("loader")
for name in order:
    ours, theirs = values["Ours_" + name], values["Frame_" + name]
    row(name, rate(ours), "frame alone", rate(theirs), ours / theirs)

if "Load_substr/load-call-unload" in values:
    heading("One load-call-unload of substr under wine (a host that frees the"
            " plug-in after each call; goal: ratio 0.80 or more)")
    ours, theirs = values["Load_substr/load-call-unload"], values["Bare_substr/load-call-unload"]
    row("substr/load-call-unload", rate(ours), "plug-in without C run time",
        rate(theirs), ours / theirs)

heading("Every export in a real installer under wine: time per call, a"
        " typical string and the longest (1023 units) against the floor of a"
        " plug-in call; budget: at most 1.2x the floor typical, 5x longest"
        + (f" ({installer_note})" if installer_note else ""))
path = os.path.join(tmp, "installer.txt")
if os.path.exists(path):
    for target, name, ours, floor, ratio, low, high, limit in budget.rows(path):
        row(f"{name} {target}", duration(ours), "System::Call floor",
            duration(floor), floor / ours, budget.verdict(ratio, low, high, limit))

heading("DLL size in bytes (goals: 24 KiB each, 12 KiB x86 after xz -9e)")
path = os.path.join(tmp, "sizes.txt")
if os.path.exists(path):
    with open(path) as f:
        for line in f:
            target, raw, packed = line.split()
            row(f"Vornelix.dll {target}", f"{int(raw)} B", "goal", "24576 B",
                24576 / int(raw))
            if target == "x86-unicode":
                row(f"Vornelix.dll {target}, xz -9e", f"{int(packed)} B", "goal",
                    "12288 B", 12288 / int(packed))

print()
print(f"Machine: {model}, {cores} cores. Medians of the repetitions.")
print("ratio = the reference's cost / ours (time, bytes, or the inverse of")
print("calls per second): above 1.00 ours is cheaper. Against the frame alone")
print("it is the share of a call that is the frame's. budget: ours / the")
print("reference (the least and the most of the rounds) against the most the")
print("budget allows.")
print()
head = ("figure", "ours", "reference", "reference's", "ratio", "budget")
cells = [head] + [r for r in rows if isinstance(r, tuple)]
widths = [max(len(r[i]) for r in cells) for i in range(len(head))]


def show(r):
    return "  ".join(text.ljust(widths[j]) if j in (0, 2, 5) else text.rjust(widths[j])
                     for j, text in enumerate(r)).rstrip()


print(show(head))
print("  ".join("-" * w for w in widths))
for r in rows:
    if isinstance(r, str):
        print(f"-- {r}")
    else:
        print(show(r))
PY
