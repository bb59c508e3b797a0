#!/bin/bash
# suite: reproducible build
# labels: package slow
# make, run in two copies of this tree at paths of different lengths, one
# after the other, with SOURCE_DATE_EPOCH unset and with different time
# zones, umasks, locales, job counts, numbers of usable cores and zip
# options in the environment, must give the same bytes: every file of
# dist/, the zip among them, and the Linux tool. Each dist/SHA256SUMS and the sums inside the zip must check, and no
# copy's path may be in a binary. The zip's entries are dated at the last
# commit, in UTC; with SOURCE_DATE_EPOCH set they follow it, and the
# binaries do not change.
#
# The copies hold the files of the working tree as they are (uncommitted
# changes too) and read the tree's git history through a .git file, so
# what is tested is the tree in front of you, dated as make dates it.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$root/build/reproducible-test"
version="$(sed -n 's/^project(Vornelix VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip="Vornelix-$version.zip"
tool=build/dist/host/tools/cli/vornelix

passed=0 failed=0
check() { # NAME COMMAND...: one verdict line per check
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

rm -rf "$work"
first="$work/a/vornelix"
second="$work/second-copy/of-the-tree/vornelix"
gitdir="$(git -C "$root" rev-parse --absolute-git-dir 2>/dev/null || true)"
copy_tree() { # DESTINATION
  mkdir -p "$1"
  if [ -n "$gitdir" ]; then
    # Tracked and new files; a tracked file deleted in the tree is skipped.
    (cd "$root" && git ls-files -z -co --exclude-standard |
      tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$1"
    echo "gitdir: $gitdir" >"$1/.git"
  else
    (cd "$root" && tar --exclude=./build --exclude=./dist -cf - .) | tar -xf - -C "$1"
  fi
}
copy_tree "$first"
copy_tree "$second"

cores="$(nproc)"
jobs="${JOBS:-$cores}"
# The second build gets half of the cores this process may use.
half_cpus="$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[:(len(c) + 1) // 2])))')"
half=$(((cores + 1) / 2))
build() { # COPY LOG ENVIRONMENT...: make in COPY, its output into LOG
  local copy="$1" log="$2"; shift 2
  (cd "$copy" && env -u SOURCE_DATE_EPOCH "$@" make) >"$log" 2>&1 || { tail -n 30 "$log"; false; }
}
check "make in the first copy ($cores cores, $jobs jobs, TZ Asia/Shanghai, umask 022)" \
  build "$first" "$work/first.log" TZ=Asia/Shanghai LC_ALL=C.UTF-8 JOBS="$jobs" \
  sh -c 'umask 022 && exec "$@"' sh
sleep 2 # a later second, whatever the build's speed
check "make in the second copy ($half cores and jobs, TZ America/New_York, umask 002, ZIPOPT)" \
  build "$second" "$work/second.log" TZ=America/New_York LC_ALL=C JOBS="$half" ZIPOPT=-9 \
  taskset -c "$half_cpus" sh -c 'umask 002 && exec "$@"' sh

# --- The same bytes -------------------------------------------------------------
files_of() { (cd "$1/dist" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
same_files() {
  local a b
  a="$(files_of "$first")" b="$(files_of "$second")"
  [ "$a" = "$b" ] || { diff <(echo "$a") <(echo "$b") | sed 's/^/  /'; false; }
}
check "both dist/ trees hold the same files" same_files
same_bytes() { # RELATIVE-PATH...
  local file status=0
  for file in "$@"; do
    if ! cmp -s "$first/$file" "$second/$file"; then
      echo "  $file differs ($(cmp -l "$first/$file" "$second/$file" 2>&1 | wc -l) bytes; the first few:)"
      cmp -l "$first/$file" "$second/$file" 2>&1 | head -n 5 | sed 's/^/    /'
      status=1
    fi
  done
  return $status
}
# shellcheck disable=SC2046 # dist/ holds no names with white space
check "every file of dist/ is byte for byte the same, the zip and SHA256SUMS too" \
  same_bytes $(files_of "$first" | sed 's|^|dist/|')
check "the Linux tool is byte for byte the same" same_bytes "$tool"

sums_check() { # FOLDER SUMS-FILE
  (cd "$1" && sha256sum --quiet -c "$2") || { echo "  in $1"; false; }
}
lists_everything() { # COPY: SHA256SUMS names every file of dist/ but itself
  local listed
  listed="$(sed 's/^[0-9a-f]\{64\}  //' "$1/dist/SHA256SUMS" | LC_ALL=C sort)"
  [ "$listed" = "$(files_of "$1" | grep -vx SHA256SUMS)" ] ||
    { echo "  SHA256SUMS lists:"; echo "$listed"; false; }
}
for copy in "$first" "$second"; do
  check "sha256sum -c dist/SHA256SUMS passes (${copy#"$work"/})" sums_check "$copy/dist" SHA256SUMS
  check "dist/SHA256SUMS covers every file of dist/ (${copy#"$work"/})" lists_everything "$copy"
done
rm -rf "$work/unpacked" && mkdir -p "$work/unpacked"
python3 -m zipfile -e "$first/dist/$zip" "$work/unpacked"
check "the zip's own sums check when it is unpacked" \
  sums_check "$work/unpacked" Docs/Vornelix/SHA256SUMS
zip_names="$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \
  "$first/dist/$zip" | LC_ALL=C sort)"
inner_names="$(sed 's/^[0-9a-f]\{64\}  //' "$work/unpacked/Docs/Vornelix/SHA256SUMS" | LC_ALL=C sort)"
check "the zip's sums cover every other file of the zip" \
  test "$inner_names" = "$(echo "$zip_names" | grep -vx Docs/Vornelix/SHA256SUMS)"

no_path() { # COPY: its path in none of its binaries
  local file status=0
  for file in "$1/$tool" "$1"/dist/Bin/* "$1"/dist/Plugins/*/*; do
    if grep -q -a -F -e "$1" "$file" || strings -a -e l "$file" | grep -q -F -e "$1"; then
      echo "  $file holds $1"
      status=1
    fi
  done
  return $status
}
for copy in "$first" "$second"; do
  check "no build path in the binaries (${copy#"$work"/})" no_path "$copy"
done

# --- The zip's times --------------------------------------------------------------
# ZIP_TIMES ZIP EPOCH: every entry dated at EPOCH in UTC (zip keeps even
# seconds, rounding up), with no extra field that could hold another time.
zip_times() {
  python3 - "$1" "$2" <<'EOF'
import sys, time, zipfile
path, epoch = sys.argv[1], int(sys.argv[2])
want = time.gmtime(epoch + epoch % 2)[:6]
bad = [(i.filename, i.date_time, i.extra) for i in zipfile.ZipFile(path).infolist()
       if i.date_time != want or i.extra]
for name, when, extra in bad:
    print("  %s: dated %s, extra %r (want %s, no extra)" % (name, when, extra, want))
sys.exit(1 if bad else 0)
EOF
}
if [ -n "$gitdir" ]; then
  commit_time="$(git -C "$root" log -1 --format=%ct)"
  check "the zip is dated at the last commit, in UTC" zip_times "$first/dist/$zip" "$commit_time"
fi

binary_sums() { grep -e '\.dll$' -e '\.exe$' "$1/dist/SHA256SUMS"; }
before="$(binary_sums "$first")"
epoch=1700000000 # 2023-11-14 22:13:20 UTC
if (cd "$first" && SOURCE_DATE_EPOCH=$epoch make) >"$work/epoch.log" 2>&1; then
  check "with SOURCE_DATE_EPOCH set, the zip's entries follow it" \
    zip_times "$first/dist/$zip" "$epoch"
  check "with SOURCE_DATE_EPOCH set, dist/SHA256SUMS still checks" sums_check "$first/dist" SHA256SUMS
  check "the binaries do not depend on the time" test "$before" = "$(binary_sums "$first")"
else
  check "make with SOURCE_DATE_EPOCH=$epoch" false
  tail -n 30 "$work/epoch.log"
fi

# A value that is no time is refused before dist/ is touched.
bad_epoch() {
  local out
  if out="$(cd "$first" && SOURCE_DATE_EPOCH=yesterday VORNELIX_MINGW32_BUILD=build/dist/mingw32 \
    VORNELIX_MINGW64_BUILD=build/dist/mingw64 tools/make-dist.sh 2>&1)"; then
    echo "  make-dist took it"
    return 1
  fi
  echo "$out" | grep -q "SOURCE_DATE_EPOCH must be seconds" || { echo "$out"; return 1; }
  sums_check "$first/dist" SHA256SUMS
}
check "SOURCE_DATE_EPOCH=yesterday is refused and dist/ is left as it was" bad_epoch

# A tree without its history (an unpacked archive) is dated at its newest
# file; the second copy's files keep the tree's own times. Without its
# .git file the copy lies inside this tree's repository, whose last commit
# is not the copy's own history and must not date it.
if [ -n "$gitdir" ]; then
  rm -f "$second/.git"
  newest="$(cd "$second" && find . \( -path ./build -o -path ./dist \) -prune -o -type f -printf '%T@\n' |
    sed 's/\..*//' | sort -n | tail -n 1)"
  if (cd "$second" && VORNELIX_MINGW32_BUILD=build/dist/mingw32 VORNELIX_MINGW64_BUILD=build/dist/mingw64 \
      tools/make-dist.sh) >"$work/no-git.log" 2>&1; then
    check "without git history the zip is dated at the newest file of the tree" \
      zip_times "$second/dist/$zip" "$newest"
    check "without git history make says where the date came from" \
      grep -q "no git history" "$work/no-git.log"
  else
    check "tools/make-dist.sh in a tree without git history" false
    cat "$work/no-git.log"
  fi
fi

if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
else
  echo "  the copies are kept in $work"
fi
echo "reproducible build: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
