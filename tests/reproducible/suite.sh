#!/bin/bash
# labels: package slow
# suite: reproducible build
# make, run in two copies of this tree at paths of different lengths, one
# after the other, with SOURCE_DATE_EPOCH unset and with different time
# zones, umasks, locales, job counts, numbers of usable cores and zip
# options in the environment, must give the same bytes: every file of
# dist/, the zip among them, and the Linux tool. Each dist/SHA256SUMS and the sums inside the zip must check, and no
# copy's path may be in a binary. The zip's entries are dated at the last
# commit, in UTC; with SOURCE_DATE_EPOCH set they follow it, and the
# binaries do not change; a value that no zip can hold is refused before
# dist/ is touched. The tools and the DLLs name the tree's commit (with
# "-dirty" when the tree holds uncommitted changes, and a change made in a
# copy makes its tool say so), and rebuilt without the history, "commit
# unknown".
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
# What the copies must name, as the tree stands when they are made.
. "$root/tests/support/build_commit.sh"
build="$(build_text "$root")"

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

# --- What the binaries say they were built from ---------------------------------
# The copies read the tree's history and hold its uncommitted changes, so
# they name what the tree itself would: its commit, "-dirty" when git
# status shows anything (tests/support/build_commit.sh).
names_commit() { # COPY TEXT: the Linux tool, the Windows tool and the DLLs name TEXT
  local dll status=0 said
  said="$("$1/$tool" --version)"
  [ "$said" = "vornelix $2" ] || { echo "  $1/$tool --version says: $said"; status=1; }
  grep -q -a -F -e "$2" "$1/dist/Bin/vornelix.exe" || { echo "  vornelix.exe lacks $2"; status=1; }
  for dll in "$1"/dist/Plugins/*/Vornelix.dll; do
    python3 "$root/tests/package/check_version.py" "$dll" "$version" "$2" >"$work/version.log" ||
      { sed 's/^/  /' "$work/version.log"; status=1; }
  done
  return $status
}
check "the tools and the DLLs name the tree's commit: $build" names_commit "$first" "$build"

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

# A value that is no time, or a time a zip cannot hold (its dates run from
# 1980-01-01 to 2107-12-31 23:59:58, in even seconds), is refused before
# dist/ is touched; the last second it holds is taken as it is.
make_dist_at() { # EPOCH: tools/make-dist.sh in the first copy, its output on standard output
  (cd "$first" && SOURCE_DATE_EPOCH="$1" VORNELIX_MINGW32_BUILD=build/dist/mingw32 \
    VORNELIX_MINGW64_BUILD=build/dist/mingw64 tools/make-dist.sh 2>&1)
}
bad_epoch() { # EPOCH MESSAGE
  local out
  if out="$(make_dist_at "$1")"; then
    echo "  make-dist took it"
    return 1
  fi
  echo "$out" | grep -q -e "$2" || { echo "$out"; return 1; }
  sums_check "$first/dist" SHA256SUMS
}
for case in "yesterday|SOURCE_DATE_EPOCH must be seconds" \
  "315532799|outside what a zip can hold" \
  "4354819199|outside what a zip can hold" \
  "4354819200|outside what a zip can hold" \
  "99999999999999999999|outside what a zip can hold"; do
  IFS='|' read -r value message <<<"$case"
  check "SOURCE_DATE_EPOCH=$value is refused and dist/ is left as it was" bad_epoch "$value" "$message"
done
last_second() {
  make_dist_at 4354819198 >"$work/last-second.log" || { cat "$work/last-second.log"; return 1; }
  zip_times "$first/dist/$zip" 4354819198
}
check "SOURCE_DATE_EPOCH=4354819198 (2107-12-31 23:59:58) dates the zip's entries at it" last_second

# Whatever state the tree is in, a change in the first copy makes its tool
# say "-dirty" after the commit's hash: a changed tracked file, and a new
# file git does not ignore. Each is undone before the next.
if [ -n "$gitdir" ]; then
  head="$(git -C "$root" rev-parse HEAD)"
  # Undone without git, which would write the index the copies share with the tree.
  for case in "a changed tracked file|cp -p README.md $work/README.kept && echo changed >>README.md|mv $work/README.kept README.md" \
    "a new file git does not ignore|echo new >new-file.txt|rm -f new-file.txt"; do
    IFS='|' read -r name change undo <<<"$case"
    says_dirty() {
      local said
      (cd "$first" && eval "$change" && cmake --build build/dist/host -j "$jobs" --target vornelix) \
        >"$work/dirty.log" 2>&1 || { cat "$work/dirty.log"; return 1; }
      said="$("$first/$tool" --version)"
      (cd "$first" && eval "$undo")
      [ "$said" = "vornelix $version (commit $head-dirty)" ] || { echo "  it says: $said"; false; }
    }
    check "with $name the tool says -dirty" says_dirty
  done
fi

# A tree without its history (an unpacked archive) is dated at its newest
# file, and its binaries name no commit; the second copy's files keep the
# tree's own times. Without its
# .git file the copy lies inside this tree's repository, whose last commit
# is not the copy's own history and must not date it.
if [ -n "$gitdir" ]; then
  rm -f "$second/.git"
  # Rebuilt without history, the binaries say so.
  rebuilt=no
  if (cd "$second" && cmake --build build/dist/host -j "$jobs" --target vornelix &&
      cmake --build build/dist/mingw32 -j "$jobs" && cmake --build build/dist/mingw64 -j "$jobs") \
      >"$work/no-git-build.log" 2>&1; then
    rebuilt=yes
  else
    check "a build in a tree without git history" false
    tail -n 30 "$work/no-git-build.log"
  fi
  newest="$(cd "$second" && find . \( -path ./build -o -path ./dist \) -prune -o -type f -printf '%T@\n' |
    sed 's/\..*//' | sort -n | tail -n 1)"
  if (cd "$second" && VORNELIX_MINGW32_BUILD=build/dist/mingw32 VORNELIX_MINGW64_BUILD=build/dist/mingw64 \
      tools/make-dist.sh) >"$work/no-git.log" 2>&1; then
    check "without git history the zip is dated at the newest file of the tree" \
      zip_times "$second/dist/$zip" "$newest"
    check "without git history make says where the date came from" \
      grep -q "no git history" "$work/no-git.log"
    [ "$rebuilt" = no ] || check "without git history the tools and the DLLs say \"commit unknown\"" \
      names_commit "$second" "$version (commit unknown)"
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
