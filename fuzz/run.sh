#!/bin/bash
# Runs every libFuzzer target of a build for a while on its corpus and
# prints what each did:
#
#   fuzz/run.sh BUILD_DIR [SECONDS]      (default 180 seconds per target)
#
# Targets run in parallel, FUZZ_JOBS at a time (default: half the cores, at
# most 8). Each starts from the committed seeds in fuzz/corpus/NAME and from
# what earlier runs found, kept in BUILD_DIR/fuzz-work/NAME/corpus; a crash
# input lands in BUILD_DIR/fuzz-work/NAME/ and fails the run. Totals over all
# runs in that work folder (seconds, executions) are kept in its "ledger".
# FUZZ_TARGETS="a b" runs only those; FUZZ_ARGS adds libFuzzer options
# (e.g. FUZZ_ARGS=-seed=1).
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)" || exit 2
seconds="${2:-180}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$build/fuzz-work"

targets=()
for binary in "$build"/fuzz/*_fuzzer; do
  name="$(basename "$binary" _fuzzer)"
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then
    continue
  fi
  [ -x "$binary" ] && targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (configure with the fuzz preset)" >&2
  exit 2
fi

cores="$(nproc)"
jobs="${FUZZ_JOBS:-$(( cores / 2 < 8 ? cores / 2 : 8 ))}"
[ "$jobs" -ge 1 ] || jobs=1

run_target() {
  local name="$1" dir="$work/$1"
  mkdir -p "$dir/corpus"
  local seeds=() started
  started="$(date +%s)"
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  # shellcheck disable=SC2086 # FUZZ_ARGS is meant to split into options
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len=8192 -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$dir/" \
    ${FUZZ_ARGS:-} "$dir/corpus" "${seeds[@]}" >"$dir/last.log" 2>&1
  echo $? >"$dir/last.rc"
  echo $(( $(date +%s) - started )) >"$dir/last.seconds"
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait

failed=0
printf '%-16s %12s %8s %8s %8s %14s %10s  %s\n' target executions exec/s cov ft \
  "total execs" "total s" result
for name in "${targets[@]}"; do
  dir="$work/$name" log="$work/$name/last.log"
  rc="$(cat "$dir/last.rc" 2>/dev/null || echo 99)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  # The last status line carries the coverage: "#N ... cov: C ft: F ...".
  status="$(grep -E '^#[0-9]+' "$log" | tail -1)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")"
  result=ok
  if [ "$rc" != 0 ]; then
    result="FAILED (exit $rc): $(ls "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* 2>/dev/null | tail -1)"
    failed=1
  fi
  # The ledger: one line per run, seconds and executions.
  echo "$(cat "$dir/last.seconds" 2>/dev/null || echo 0) ${execs:-0}" >>"$dir/ledger"
  total_execs="$(awk '{e += $2} END {print e}' "$dir/ledger")"
  total_seconds="$(awk '{s += $1} END {print s}' "$dir/ledger")"
  printf '%-16s %12s %8s %8s %8s %14s %10s  %s\n' "$name" "${execs:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "$total_execs" "$total_seconds" "$result"
  if [ "$rc" != 0 ]; then
    grep -E 'check failed|ERROR|SUMMARY|runtime error' "$log" | head -5 | sed 's/^/    /'
  fi
done
exit $failed
