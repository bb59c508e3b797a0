#!/bin/bash
# labels: wine package
# suite: compile-time encryption
# Vornelix.nsh's compile-time macros under Linux makensis, in real
# compiles: the installer VornelixEncryptFile builds decrypts the value at
# run time under wine, for x86-unicode and amd64-unicode; the cipher text is
# the tool's; the header finds the tool in make install's layout (makensis's
# own NSISDIR) and nowhere else (no look-alike layout, no PATH entry that is
# not absolute, no relative VORNELIX_TOOL); each way the tool fails stops the
# compile with the tool's message and the macro's !error, a signal named as
# one; names it refuses stop it before anything is made; a tool killed
# halfway, or a makensis stopped while the tool blocks, leaves nothing; and
# VornelixAssertGbkToUtf8 stops on a text GbkToUtf8 refuses and passes one
# it takes.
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
# Only where the header's folder is makensis's own NSISDIR/Include, NSISDIR
# being PREFIX/share/nsis: makensis reads NSISDIR from the environment.
prefix="$work/prefix"
mkdir -p "$prefix/share/nsis/Include" "$prefix/bin"
for part in Stubs Plugins Contrib; do ln -s "/usr/share/nsis/$part" "$prefix/share/nsis/$part"; done
cp "$root/nsis/Include/Vornelix.nsh" "$prefix/share/nsis/Include/"
cp "$tool" "$prefix/bin/vornelix"
found() {
  NSISDIR="$prefix/share/nsis" makensis -V4 "-DOUTFILE=$work/found.exe" "-DINCLUDE_DIR=$prefix/share/nsis/Include" \
    -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" \
    "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt" "$here/encrypt.nsi" >found.log 2>&1 &&
    grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" found.log ||
    { echo "  not compiled with the tool's cipher text:"; grep -v '^ + ' found.log | tail -5; false; }
}
check "the tool is found in make install's layout" found

# --- Failures stop the compile ---------------------------------------------------
printf '12345678901234567\n' >long-key.txt
printf 'a\xf0\x9f\x98\x80\n' >emoji.txt
head -c 752 /dev/zero | tr '\0' x >752.txt
# Each with the tool's message and its own exit status (not the shell's
# wait status, 256 for an exit of 1).
failures=(
  "a missing value file|cannot read $work/missing.txt|missing.txt|key.txt|$tool|exit status 1;"
  "a key of 17 bytes|the key is 17 bytes in code page 936|value.txt|long-key.txt|$tool|exit status 1;"
  "a text without a GBK form|a character at line 1, column 2 (byte 1)|emoji.txt|key.txt|$tool|exit status 1;"
  "a cipher text the strings cannot hold|keeps only the first 1023|752.txt|key.txt|$tool|exit status 1;"
  "no tool|could not encrypt $work/value.txt|value.txt|key.txt|$work/no-such-tool|exit status 127"
)
for row in "${failures[@]}"; do
  IFS='|' read -r name message value key run status <<<"$row"
  stops() {
    if compile failing -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" \
        "-DVORNELIX_TOOL=$run" "-DVALUE_FILE=$work/$value" "-DKEY_FILE=$work/$key"; then
      echo "  it compiled"; return 1
    fi
    grep -qF -- "$message" failing.log && grep -qF "VornelixEncryptFile SECRET:" failing.log &&
      grep -qF "($status" failing.log ||
      { echo "  log lacks [$message], the macro's error or [($status]:"; cat failing.log; false; }
  }
  check "compile stops on $name" stops
  rm -f failing.exe
done

# defines_cipher_of FILE LOG: the log's definition of SECRET is the tool's cipher
# text of FILE under key.txt.
defines_cipher_of() {
  local want
  want="$("$tool" encrypt --trim-newline --key-file key.txt -- "$1")" &&
    grep -qF "!define: \"SECRET\"=\"$want\"" "$2" ||
    { echo "  SECRET is not the cipher text of $1:"; grep -F '"SECRET"' "$2"; false; }
}

# --- The tool is looked for only where it was put ------------------------------
# A header in a checkout's dist/Include: ../../../bin from there is a folder
# beside the checkout (for a checkout in /tmp, /tmp/bin, which anyone can
# make). A program planted there must not run; the tool comes from the PATH.
mkdir -p checkout/dist/Include bin path-bin
cp "$root/nsis/Include/Vornelix.nsh" checkout/dist/Include/
cat >bin/vornelix <<SH
#!/bin/sh
touch "$work/planted-ran"
exit 1
SH
chmod +x bin/vornelix
cp "$tool" path-bin/vornelix
from_path() {
  rm -f planted-ran
  PATH="$work/path-bin:$PATH" makensis -V4 "-DOUTFILE=$work/path.exe" \
    "-DINCLUDE_DIR=$work/checkout/dist/Include" -DTARGET=x86-unicode \
    "-DPLUGIN_DIR=$root/build/mingw32/src" "-DVALUE_FILE=$work/value.txt" \
    "-DKEY_FILE=$work/key.txt" "$here/encrypt.nsi" >path.log 2>&1 ||
    { echo "  did not compile:"; tail -5 path.log; return 1; }
  [ ! -e planted-ran ] || { echo "  the planted bin/vornelix ran"; return 1; }
  grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" path.log ||
    { echo "  SECRET is not the tool's cipher text"; return 1; }
}
check "a header outside the installed layouts runs the tool on the PATH, nothing beside it" from_path

# A look-alike of make install's layout that is not makensis's own NSISDIR:
# the bin folder beside it is anyone's.
mkdir -p lookalike/share/nsis/Include lookalike/bin
cp "$root/nsis/Include/Vornelix.nsh" lookalike/share/nsis/Include/
cp bin/vornelix lookalike/bin/vornelix
lookalike() {
  rm -f planted-ran
  PATH="$work/path-bin:$PATH" makensis -V4 "-DOUTFILE=$work/lookalike.exe" \
    "-DINCLUDE_DIR=$work/lookalike/share/nsis/Include" -DTARGET=x86-unicode \
    "-DPLUGIN_DIR=$root/build/mingw32/src" "-DVALUE_FILE=$work/value.txt" \
    "-DKEY_FILE=$work/key.txt" "$here/encrypt.nsi" >lookalike.log 2>&1 ||
    { echo "  did not compile:"; grep -v '^ + ' lookalike.log | tail -5; return 1; }
  [ ! -e planted-ran ] || { echo "  the planted lookalike/bin/vornelix ran"; return 1; }
  grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" lookalike.log ||
    { echo "  SECRET is not the tool's cipher text"; return 1; }
}
check "a look-alike PREFIX/share/nsis/Include (not NSISDIR's) runs the PATH's tool, not its bin" lookalike

# PATH entries that are not absolute folders name the folder makensis works
# in (the script's): a vornelix planted there never runs, whether the real
# tool comes later on the PATH or nowhere. So does a relative VORNELIX_TOOL.
mkdir -p script/bin
cp "$here/encrypt.nsi" script/
cp bin/vornelix script/vornelix
cp bin/vornelix script/bin/vornelix
# PATH|VORNELIX_TOOL|what the log must show (a SECRET line, or the error)
path_cases=(
  "/usr/bin::$work/path-bin||SECRET"
  ".:/usr/bin:$work/path-bin||SECRET"
  "bin:/usr/bin:$work/path-bin||SECRET"
  "./bin:/usr/bin:$work/path-bin||SECRET"
  "/usr/bin:||in an absolute folder of the PATH"
  "/usr/bin:$work/path-bin|./vornelix|not an absolute path"
)
planted_not_run() { # PATH TOOL WANT
  local tool_define=()
  [ -n "$2" ] && tool_define=("-DVORNELIX_TOOL=$2")
  rm -f planted-ran
  (cd script && PATH="$1" /usr/bin/makensis -V4 "-DOUTFILE=$work/planted.exe" \
    "-DINCLUDE_DIR=$root/nsis/Include" -DTARGET=x86-unicode "${tool_define[@]}" \
    "-DPLUGIN_DIR=$root/build/mingw32/src" "-DVALUE_FILE=$work/value.txt" \
    "-DKEY_FILE=$work/key.txt" encrypt.nsi >"$work/planted.log" 2>&1)
  local status=$?
  [ ! -e planted-ran ] || { echo "  a planted vornelix ran"; return 1; }
  if [ "$3" = SECRET ]; then
    [ $status -eq 0 ] || { echo "  did not compile:"; grep -v '^ + ' planted.log | tail -3; return 1; }
    grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" planted.log ||
      { echo "  SECRET is not the tool's cipher text"; return 1; }
  else
    [ $status -ne 0 ] && grep -q '^!error: VornelixEncryptFile SECRET: .*'"$3" planted.log ||
      { echo "  no error [$3]:"; grep -v '^ + ' planted.log | tail -3; return 1; }
  fi
}
for row in "${path_cases[@]}"; do
  IFS='|' read -r path_value tool_value want <<<"$row"
  check "PATH=$path_value${tool_value:+ VORNELIX_TOOL=$tool_value} runs nothing from the script's folder" \
    planted_not_run "$path_value" "$tool_value" "$want"
done

# --- Nothing is left behind ------------------------------------------------------
# makensis makes its temporary files in /tmp whatever TMPDIR says, beside
# those of everyone else; each of its names shows in a -V4 log.
# left_by LOG: fails naming every /tmp/makensis* file or folder of LOG that
# is still there.
left_by() {
  local name left=0
  for name in $(grep -aoE '/tmp/makensis[A-Za-z0-9]{6}' "$1" | sort -u); do
    for name in "$name" "$name.d"; do
      [ -e "$name" ] && { echo "  left behind: $name"; left=1; }
    done
  done
  return $left
}
# A tool that stands in for one that is killed halfway: it leaves an
# unfinished file in the folder of its -o file, then dies by a signal; or
# it blocks, recording its process id and folder.
cat >dies <<SH
#!/bin/sh
out=
previous=
for argument in "\$@"; do
  [ "\$previous" = -o ] && out="\$argument"
  previous="\$argument"
done
printf 'unfinished' >"\$(dirname "\$out")/.unfinished"
dirname "\$out" >"$work/tool-folder"
echo \$\$ >"$work/tool-pid"
case "\$(basename "\$0")" in
  dies) kill -9 \$\$ ;;
  blocks) exec sleep 60 ;;
esac
SH
chmod +x dies
cp dies blocks
killed() {
  if compile killed -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" -V4 \
      "-DVORNELIX_TOOL=$work/dies" "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt"; then
    echo "  it compiled"; return 1
  fi
  grep -qF "could not encrypt $work/value.txt under the key in $work/key.txt (ended by signal 9" killed.log ||
    { echo "  the error does not name the signal:"; grep '^!error' killed.log; return 1; }
  left_by killed.log
}
check "a tool killed by a signal: the error names the signal, the private folder is removed" killed
# makensis stopped while the tool blocks: the tool is stopped and the
# folder removed within a few seconds.
stopped() {
  rm -f tool-pid tool-folder
  makensis -V4 "-DOUTFILE=$work/stopped.exe" "-DINCLUDE_DIR=$root/nsis/Include" -DTARGET=x86-unicode \
    "-DPLUGIN_DIR=$root/build/mingw32/src" "-DVORNELIX_TOOL=$work/blocks" \
    "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt" "$here/encrypt.nsi" >stopped.log 2>&1 &
  local makensis_pid=$! tries=0 pid folder
  while [ ! -s tool-pid ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  [ -s tool-pid ] || { echo "  the tool did not start"; kill "$makensis_pid"; return 1; }
  kill "$makensis_pid"
  wait "$makensis_pid" 2>/dev/null
  pid="$(cat tool-pid)" folder="$(cat tool-folder)" tries=0
  while { kill -0 "$pid" 2>/dev/null || [ -e "$folder" ]; } && [ $tries -lt 50 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then echo "  the tool runs on"; kill "$pid"; return 1; fi
  [ ! -e "$folder" ] || { echo "  the private folder $folder is left"; rm -rf "$folder"; return 1; }
}
check "makensis stopped while the tool blocks: the tool is stopped, the folder removed" stopped
# Refused names stop the compile before anything is made. On Linux makensis
# turns a backslash in a command line into a slash, so we\ird.txt would
# encrypt we/ird.txt: such a name is refused.
mkdir -p we
printf 'the value of we/ird.txt' >we/ird.txt
printf 'the value of we\\ird.txt' >'we\ird.txt'
printf 'x' >"both'\`.txt"
# NAME|VALUE FILE|error
refusals=(
  "an empty value file name||an empty file name"
  "a backslash in a name|$work/we\\ird.txt|holds a backslash"
  "both ' and \` in a name|$work/both'\`.txt|which the macro cannot pass"
)
refused() { # VALUE ERROR
  rm -f planted-ran
  if compile refused -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" -V4 \
      "-DVORNELIX_TOOL=$work/bin/vornelix" "-DVALUE_FILE=$1" "-DKEY_FILE=$work/key.txt"; then
    echo "  it compiled"; return 1
  fi
  grep -qF -- "$2" refused.log || { echo "  no clear error:"; grep -v '^ + ' refused.log | tail -3; return 1; }
  [ ! -e planted-ran ] || { echo "  the tool ran"; return 1; }
  left_by refused.log
}
for row in "${refusals[@]}"; do
  IFS='|' read -r name value error <<<"$row"
  check "$name stops the compile before the tool runs, leaving nothing" refused "$value" "$error"
done

# --- The compile-time guard for GbkToUtf8 ----------------------------------------
# TEXT|what the log must show: "" to pass, else the tool's words
guard_cases=(
  $'\xe4\xbd\xa0\xe5\xa5\xbd|'
  $'\xe4\xb8\x8b\xe4\xb8\x80\xe6\xad\xa5|U+6B65'
  $'a\xf0\x9f\x98\x80|U+1F600'
)
guard() { # TEXT WANT
  printf '!addincludedir "%s"\n!include "Vornelix.nsh"\n!insertmacro VornelixAssertGbkToUtf8 "%s"\nOutFile "%s"\nSection\nSectionEnd\n' \
    "$root/nsis/Include" "$1" "$work/guard.exe" >guard.nsi
  PATH="$work/path-bin:$PATH" makensis -V4 guard.nsi >guard.log 2>&1
  local status=$?
  if [ -z "$2" ]; then
    [ $status -eq 0 ] || { echo "  did not compile:"; grep -v '^ + ' guard.log | tail -3; return 1; }
  else
    [ $status -ne 0 ] && grep -qF "$2" guard.log &&
      grep -q '^!error: VornelixAssertGbkToUtf8 .*GbkToUtf8 gives an empty string' guard.log ||
      { echo "  no stop naming [$2]:"; grep -v '^ + ' guard.log | tail -3; return 1; }
  fi
  left_by guard.log
}
for row in "${guard_cases[@]}"; do
  IFS='|' read -r text want <<<"$row"
  if [ -n "$want" ]; then outcome="stops, naming $want"; else outcome=passes; fi
  check "VornelixAssertGbkToUtf8 [$text] $outcome" guard "$text" "$want"
done

# --- File names are data, never shell text -------------------------------------
# Each file holds its own value; db.txt is what "db$pass.txt" would become
# as shell text. A name that ran as a command would leave its marker.
# ($file, since check's own $name is what a function here would see.)
printf 'the value of db.txt' >db.txt
names=(
  'db$pass.txt'
  'tick`touch tick-ran`.txt'
  'paren$(touch paren-ran).txt'
  "it's.txt"
  '-starts-with-a-dash.txt'
  'two  spaces;&|<>.txt'
)
# as_data VALUE KEY: compiles with the two names; SECRET must be the
# cipher text of VALUE under KEY's key, and no marker may appear.
as_data() {
  # makensis runs its commands in the script's folder.
  rm -f "$here/tick-ran" "$here/paren-ran"
  compile names -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" \
    "-DVORNELIX_TOOL=$tool" "-DVALUE_FILE=$work/$1" "-DKEY_FILE=$work/$2" -V4
  local status=$?
  if [ -e "$here/tick-ran" ] || [ -e "$here/paren-ran" ]; then
    rm -f "$here/tick-ran" "$here/paren-ran"
    echo "  a name ran as a command"
    return 1
  fi
  [ $status -eq 0 ] || { echo "  did not compile:"; grep -v '^ + ' names.log | tail -3; return 1; }
  defines_cipher_of "$1" names.log
}
for file in "${names[@]}"; do
  printf 'the value of %s' "$file" >"$file"
  check "the value file name [$file] reaches the tool as it is" as_data "$file" key.txt
done
# A key file whose name, as shell text, is another key file.
cp key.txt 'k$ey.txt'
printf 'another key\n' >k.txt
check "the key file name [k\$ey.txt] reaches the tool as it is" as_data value.txt 'k$ey.txt'
# A value file named by a relative "-" is the file, not standard input.
printf 'the value of -' >-
dash() {
  (cd "$here" && cp "$work/-" ./- && cp "$work/key.txt" ./dash-key.txt &&
    makensis -V4 "-DOUTFILE=$work/dash.exe" "-DINCLUDE_DIR=$root/nsis/Include" -DTARGET=x86-unicode \
      "-DPLUGIN_DIR=$root/build/mingw32/src" "-DVORNELIX_TOOL=$tool" -DVALUE_FILE=- \
      -DKEY_FILE=dash-key.txt encrypt.nsi >"$work/dash.log" 2>&1 </dev/null)
  local status=$?
  rm -f "$here/-" "$here/dash-key.txt"
  [ $status -eq 0 ] || { echo "  did not compile:"; grep -v '^ + ' dash.log | tail -5; return 1; }
  defines_cipher_of ./- dash.log
}
check "a value file named - is that file" dash
# --- The cipher text's file: nobody else can plant a name for it -------------------
# The tool here stands in for a racer as well: where the folder of its -o
# file is writable by others, as /tmp is, it plants a link there to a
# victim first, as any local user could. The macro's folder must be its
# own, so that nothing is planted and the victim keeps its bytes.
printf 'the victim\n' >victim.txt
cp victim.txt victim.copy
cat >racer <<SH
#!/bin/sh
out=
previous=
for argument in "\$@"; do
  [ "\$previous" = -o ] && out="\$argument"
  previous="\$argument"
done
folder="\$(dirname "\$out")"
stat -c %a "\$folder" >"$work/out-folder-mode"
if [ -n "\$(find "\$folder" -maxdepth 0 -perm -0002)" ]; then
  ln -sf "$work/victim.txt" "\$out"
fi
exec "$tool" "\$@"
SH
chmod +x racer
private() {
  compile racer -DTARGET=x86-unicode "-DPLUGIN_DIR=$root/build/mingw32/src" -V4 \
    "-DVORNELIX_TOOL=$work/racer" "-DVALUE_FILE=$work/value.txt" "-DKEY_FILE=$work/key.txt" ||
    { echo "  did not compile"; return 1; }
  cmp -s victim.txt victim.copy || { echo "  the victim was overwritten: $(cat victim.txt)"; return 1; }
  [ "$(cat out-folder-mode)" = 700 ] || { echo "  the -o folder has mode $(cat out-folder-mode)"; return 1; }
  grep -qF "!define: \"SECRET\"=\"$expected_cipher\"" racer.log || { echo "  wrong SECRET"; return 1; }
}
check "the cipher text is written in a folder of the macro's own" private
cat ./*.log >all-logs.txt
check "the macro leaves no temporary file or folder" left_by all-logs.txt

echo "compile-time encryption: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
