#!/bin/bash
# suite: compile-time encryption
# Vornelix.nsh's VornelixEncryptFile in real compiles: the installer it
# builds decrypts the value at run time under wine, for x86-unicode and
# amd64-unicode; the cipher text is the tool's; the header finds the tool in
# make install's layout; and each way the tool fails stops the compile with
# the tool's message and the macro's !error.
#
# Builds the host tool and both DLLs through their presets when missing.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
for preset in host mingw32 mingw64; do
  { [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null; } &&
    cmake --build --preset "$preset" >/dev/null || { echo "FAIL building $preset"; exit 1; }
done
tool="$root/build/host/tools/cli/vornelix"
work="$root/build/compile-time-test"
rm -rf "$work"
. "$root/tests/support/wine_prefix.sh"
. "$root/tests/support/run_installer.sh"
trap 'remove_wine_prefix "$work"/wineprefix-*' EXIT
mkdir -p "$work"
cd "$work"

passed=0 failed=0
check() { # NAME COMMAND...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# compile NAME [makensis option...]: builds encrypt.nsi into NAME.exe, the
# log into NAME.log; the files and target come as -D options.
compile() {
  local name="$1"; shift
  makensis -V2 "-DOUTFILE=$work/$name.exe" "-DINCLUDE_DIR=$root/nsis/Include" \
    "$@" "$here/encrypt.nsi" >"$work/$name.log" 2>&1
}

# Relative paths would start from encrypt.nsi's folder, so all are absolute.
# The files as a Windows editor saves them: a byte-order mark and CRLF.
printf '\xef\xbb\xbf\xe5\xaf\x86\xe9\x92\xa5k\r\n' >key.txt
printf '\xef\xbb\xbf\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c\r\nline 2\r\n' >value.txt
expected_plain=$'\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c\r\nline 2'
expected_cipher="$(printf '%s' "$expected_plain" | "$tool" encrypt --key-file key.txt)"

# --- Built and run, both targets ---------------------------------------------
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
for target in x86-unicode amd64-unicode; do
  # A prefix of this suite's own for the architecture, removed at the end.
  if [ "$target" = x86-unicode ]; then build=mingw32 arch=win32; else build=mingw64 arch=win64; fi
  name="encrypt-$target"
  if ! compile "$name" "-DTARGET=$target" "-DPLUGIN_DIR=$root/build/$build/src" \
      "-DVORNELIX_TOOL=$tool" "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt"; then
    check "compiles for $target" false
    cat "$name.log"
    continue
  fi
  WINEPREFIX="$work/wineprefix-$arch" WINEARCH="$arch" check "installer ($target) ends cleanly" \
    run_installer --locale zh_CN.UTF-8 "$work/$name.exe" /S
  check "installer ($target) decrypts the value, and the cipher text is the tool's" \
    python3 - "$work/results.txt" "$expected_cipher" "$expected_plain" <<'PY'
import sys
try:
    got = open(sys.argv[1], "rb").read().decode("utf-16")
except OSError as error:
    sys.exit("  no results: %s" % error)
want = sys.argv[2] + "\n" + sys.argv[3]
if got != want:
    sys.exit("  got %s\n  expected %s" % (ascii(got), ascii(want)))
PY
  rm -f "$work/results.txt"
done

# --- The tool found beside the header, in make install's layout ----------------
prefix="$work/prefix"
mkdir -p "$prefix/share/nsis/Include" "$prefix/bin"
cp "$root/nsis/Include/Vornelix.nsh" "$prefix/share/nsis/Include/"
cp "$tool" "$prefix/bin/vornelix"
found() {
  makensis -V4 "-DOUTFILE=$work/found.exe" "-DINCLUDE_DIR=$prefix/share/nsis/Include" \
    -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" \
    "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt" "$here/encrypt.nsi" >found.log 2>&1 &&
    grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" found.log
}
check "the tool is found in make install's layout" found

# --- Failures stop the compile ---------------------------------------------------
printf '12345678901234567\n' >long-key.txt
printf 'a\xf0\x9f\x98\x80\n' >emoji.txt
head -c 752 /dev/zero | tr '\0' x >752.txt
failures=(
  "a missing value file|cannot read $work/missing.txt|missing.txt|key.txt|$tool"
  "a key of 17 bytes|the key is 17 bytes in code page 936|value.txt|long-key.txt|$tool"
  "a text without a GBK form|U+1F600|emoji.txt|key.txt|$tool"
  "a cipher text the strings cannot hold|keeps only the first 1023|752.txt|key.txt|$tool"
  "no tool|could not encrypt $work/value.txt|value.txt|key.txt|$work/no-such-tool"
)
for row in "${failures[@]}"; do
  IFS='|' read -r name message value key run <<<"$row"
  stops() {
    if compile failing -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" \
        "-DVORNELIX_TOOL=$run" "-DVALUE_FILE=$work/$value" "-DKEY_FILE=$work/$key"; then
      echo "  it compiled"; return 1
    fi
    grep -qF -- "$message" failing.log && grep -qF "VornelixEncryptFile SECRET:" failing.log ||
      { echo "  log lacks [$message] or the macro's error:"; cat failing.log; false; }
  }
  check "compile stops on $name" stops
  rm -f failing.exe
done

echo "compile-time encryption: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
