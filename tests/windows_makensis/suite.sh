#!/bin/bash
# suite: Windows makensis
# labels: wine package
# The header's Windows branch under NSIS's own Windows compiler (makensis.exe
# in ../shared/windows-makensis, run under wine), as authors on Windows use
# it: an NSIS folder laid out with that makensis, the release zip merged
# into it, and under ANSI code pages 936 and 1252:
#   - the shipped example builds for x86-unicode, amd64-unicode and
#     x86-ansi, and its installers and uninstallers run (under 936 each
#     writes exactly the expected lines);
#   - VornelixEncryptFile finds the tool in NSISDIR\Bin, through
#     VORNELIX_TOOL and on the PATH (a folder whose name the code page
#     cannot hold among them), never a decoy beside a look-alike Include or
#     in makensis's working folder, and gives the Linux tool's cipher text
#     for file names of every awkward character;
#   - its refusals and the tool's failures stop the compile with the
#     macro's error, and no temporary file is left, not even by a tool
#     that ends halfway;
#   - VornelixAssertGbkToUtf8 stops on a text GbkToUtf8 refuses under code
#     page 936 and passes one it takes, whatever the build's code page.
# The NSIS folder sits under a folder named Include, as an NSIS installed
# below ...\Include\NSIS would.
#
# Without ../shared/windows-makensis (from the project's root) it says so
# and skips. Builds the presets it needs and the zip (tools/make-dist.sh).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
# Beside the project's root; for a git worktree, beside the main checkout's.
shared="${VORNELIX_WINDOWS_MAKENSIS:-$root/../shared/windows-makensis}"
if [ ! -f "$shared/makensis.exe" ] && [ -z "${VORNELIX_WINDOWS_MAKENSIS:-}" ] &&
  common="$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null)" &&
  [ -f "$common/../../shared/windows-makensis/makensis.exe" ]; then
  shared="$(cd "$common/../../shared/windows-makensis" && pwd)"
fi
if [ ! -f "$shared/makensis.exe" ]; then
  echo "SKIP $shared/makensis.exe is missing: no Windows makensis to test with"
  echo "Windows makensis: skipped"
  exit 0
fi
for preset in host mingw32 mingw64; do
  { [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null; } &&
    cmake --build --preset "$preset" >/dev/null || { echo "FAIL building $preset"; exit 1; }
done
tools/make-dist.sh >/dev/null || { echo "FAIL tools/make-dist.sh"; exit 1; }
version="$(sed -n 's/^project(Vornelix VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)"
zip="$root/dist/Vornelix-$version.zip"
tool="$root/build/host/tools/cli/vornelix"

work="$root/build/windows-makensis-test"
rm -rf "$work"
. "$root/tests/support/wine_prefix.sh"
. "$root/tests/support/run_installer.sh"
trap 'remove_wine_prefix "$work"/wineprefix-*' EXIT
mkdir -p "$work"
cd "$work"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

passed=0 failed=0
check() { # NAME COMMAND...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
windows_path() { local path="${1//\//\\}"; echo "Z:$path"; }

# Wine maps Unix file names through the glibc locale named by LC_ALL, which
# the host need not have: both are compiled here.
mkdir -p locale
for name in zh_CN en_US; do
  localedef -i "$name" -f UTF-8 "locale/$name.UTF-8" >/dev/null 2>&1
  [ -d "locale/$name.UTF-8" ] || { echo "FAIL localedef $name.UTF-8"; exit 1; }
done
export LOCPATH="$work/locale"
locale_of() { case "$1" in 936) echo zh_CN.UTF-8 ;; 1252) echo en_US.UTF-8 ;; esac; }

# --- The NSIS folder, with the zip merged into it ----------------------------------
nsis="$work/Include/NSIS"
mkdir -p "$nsis/Bin"
cp "$shared/makensis.exe" "$nsis/Bin/"
cp "$shared/nsisconf.nsh" "$nsis/"
cp -r /usr/share/nsis/Stubs /usr/share/nsis/Include /usr/share/nsis/Plugins /usr/share/nsis/Contrib "$nsis/"
python3 -m zipfile -e "$zip" "$nsis" || { echo "FAIL unpacking $zip"; exit 1; }
makensis_exe="$nsis/Bin/makensis.exe"

# makensis CP DIR [OPTION...]: compiles DIR/script.nsi in DIR under code
# page CP; the log in DIR/log, the exit status in DIR/status. PATH holds
# DIR's own WINEPATH file when there is one.
makensis() {
  local cp="$1" dir="$2"; shift 2
  local winepath=""
  [ -f "$dir/winepath" ] && winepath="$(cat "$dir/winepath")"
  (cd "$dir" && WINEPREFIX="$work/wineprefix-$cp" LC_ALL="$(locale_of "$cp")" WINEPATH="$winepath" \
    wine "$makensis_exe" /V4 "$@" script.nsi >log 2>&1; echo $? >status)
}

# --- Files and names -----------------------------------------------------------------
# The value files each hold their own text; the key is in a file whose name
# is Chinese with a space. Names in $'...' escapes: the suite is ASCII.
mkdir -p files
key_name=$'\xe5\xaf\x86\xe9\x92\xa5 key.txt'
printf '\xef\xbb\xbf\xe5\xaf\x86\xe9\x92\xa5k\r\n' >"files/$key_name"
value_names=(
  'two  spaces.txt'
  '&^%!();,=+$.txt'
  "it's.txt"
  'tick`.txt'
  '-starts-with-a-dash.txt'
  $'\xe5\x80\xbc.txt'
  $'\xf0\x9f\x98\x80 emoji.txt'
)
index=0
for name in "${value_names[@]}"; do
  printf 'value %d: \xe4\xbd\xa0\xe5\xa5\xbd\r\n' "$index" >"files/$name"
  index=$((index + 1))
done
printf 'plain value\n' >files/plain.txt
printf '12345678901234567\n' >files/long-key.txt
printf 'a\xf0\x9f\x98\x80\n' >files/emoji-value.txt
# A folder for the tool on the PATH whose name neither code page holds.
tool_folder="$work/"$'\xe5\xb7\xa5\xe5\x85\xb7\xf0\x9f\x94\xa7'
mkdir -p "$tool_folder" tools
cp "$nsis/Bin/vornelix.exe" "$tool_folder/"
cp "$nsis/Bin/vornelix.exe" tools/
# Decoys: a look-alike Include with a Bin beside it, and programs in
# makensis's working folder; each leaves its marker and fails.
mkdir -p lookalike/Include lookalike/Bin
cp "$root/nsis/Include/Vornelix.nsh" lookalike/Include/
cat >decoy.c <<C
#include <stdio.h>
int main(void) {
  FILE *marker = fopen("$(windows_path "$work/decoy-ran" | sed 's/\\/\\\\/g')", "w");
  if (marker) fclose(marker);
  return 1;
}
C
i686-w64-mingw32-gcc -O2 -o lookalike/Bin/vornelix.exe decoy.c || { echo "FAIL building the decoy"; exit 1; }
# A tool killed halfway: it leaves an unfinished file beside its -o file,
# named as the tool names its own, and ends with an exception code.
i686-w64-mingw32-gcc -municode -O2 -o tools/dies.exe "$here/dies.c" || { echo "FAIL building dies.exe"; exit 1; }

# The Linux tool's cipher text of files/NAME under the key.
cipher_of() { "$tool" encrypt --trim-newline --key-file "files/$key_name" -- "files/$1"; }

# A script: BOM, then the lines given; the installer does nothing.
script() { # DIR LINE...
  local dir="$1"; shift
  mkdir -p "$dir"
  { printf '\xef\xbb\xbf'; printf '%s\r\n' "$@" 'OutFile "script.exe"' 'RequestExecutionLevel user' 'Section' 'SectionEnd'; } \
    >"$dir/script.nsi"
}
files_w="$(windows_path "$work/files")"

# Each case is a folder of its own for each code page; all compile in
# parallel, each code page in its prefix.
cases=()
add_case() { # NAME: the scripts are written into cp*/NAME
  cases+=("$1")
}
for cp in 936 1252; do
  dir="cp$cp"
  # Found in NSISDIR\Bin: the header from NSISDIR\Include itself.
  script "$dir/nsisdir-bin" '!include "Vornelix.nsh"' \
    "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\""
  # The same header named in other letter case.
  script "$dir/nsisdir-case" "!include \"$(windows_path "$nsis/INCLUDE/vornelix.NSH")\"" \
    "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\""
  # VORNELIX_TOOL, the header outside any layout and no tool on the PATH.
  script "$dir/vornelix-tool" "!define VORNELIX_TOOL \"$(windows_path "$work/tools/vornelix.exe")\"" \
    "!include \"$(windows_path "$work/lookalike/Include/Vornelix.nsh")\"" \
    "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\""
  # The PATH, after an empty entry, "." and a relative one, each of which
  # holds a decoy; the header in the look-alike Include.
  script "$dir/path" "!include \"$(windows_path "$work/lookalike/Include/Vornelix.nsh")\"" \
    "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\""
  mkdir -p "$dir/path/bin"
  cp lookalike/Bin/vornelix.exe "$dir/path/"
  cp lookalike/Bin/vornelix.exe "$dir/path/bin/"
  echo ";.;bin;$(windows_path "$tool_folder")" >"$dir/path/winepath"
  # Every awkward name in one script, found in NSISDIR\Bin.
  lines=('!include "Vornelix.nsh"')
  index=0
  for name in "${value_names[@]}"; do
    lines+=("!insertmacro VornelixEncryptFile SECRET_$index \"$files_w\\$name\" \"$files_w\\$key_name\"")
    index=$((index + 1))
  done
  script "$dir/names" "${lines[@]}"
  # A relative value file named "-", from the script's folder.
  script "$dir/dash" '!include "Vornelix.nsh"' "!insertmacro VornelixEncryptFile SECRET \"-\" \"$files_w\\$key_name\""
  cp files/plain.txt "$dir/dash/-"
done
add_case nsisdir-bin
add_case nsisdir-case
add_case vornelix-tool
add_case path
add_case names
add_case dash

# Cases that must stop: NAME|lines after the !include|what the log shows
stops=(
  "empty-name|!insertmacro VornelixEncryptFile SECRET \"\" \"$files_w\\$key_name\"|an empty file name"
  "final-backslash|!insertmacro VornelixEncryptFile SECRET \"$files_w\\\\\" \"$files_w\\$key_name\"|ends in a backslash"
  "both-quotes|!insertmacro VornelixEncryptFile SECRET \"$files_w\\it's.txt\" \"$files_w\\tick\`.txt\"|both ' and \`"
  "relative-tool|!define VORNELIX_TOOL \"vornelix.exe\"|not an absolute path"
  "missing-tool|!define VORNELIX_TOOL \"$(windows_path "$work/no-such/vornelix.exe")\"|(it could not be started"
  "dies-tool|!define VORNELIX_TOOL \"$(windows_path "$work/tools/dies.exe")\"|(exit status 0xC0000409"
  "missing-file|!insertmacro VornelixEncryptFile SECRET \"$files_w\\missing.txt\" \"$files_w\\$key_name\"|(exit status 1"
  "long-key|!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\long-key.txt\"|the key is 17 bytes"
  "no-gbk-form|!insertmacro VornelixEncryptFile SECRET \"$files_w\\emoji-value.txt\" \"$files_w\\$key_name\"|without a code page 936 form"
  "guard-stops|!insertmacro VornelixAssertGbkToUtf8 \""$'\xe4\xb8\x8b\xe4\xb8\x80\xe6\xad\xa5'"\"|GbkToUtf8 gives an empty string"
)
for cp in 936 1252; do
  for row in "${stops[@]}"; do
    IFS='|' read -r name line want <<<"$row"
    case "$name" in
      *-tool) script "cp$cp/$name" "$line" '!include "Vornelix.nsh"' \
        "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\"" ;;
      *) script "cp$cp/$name" '!include "Vornelix.nsh"' "$line" ;;
    esac
  done
  # No tool anywhere: the look-alike Include and an empty PATH.
  script "cp$cp/no-tool" "!include \"$(windows_path "$work/lookalike/Include/Vornelix.nsh")\"" \
    "!insertmacro VornelixEncryptFile SECRET \"$files_w\\plain.txt\" \"$files_w\\$key_name\""
  script "cp$cp/guard-passes" '!include "Vornelix.nsh"' \
    "!insertmacro VornelixAssertGbkToUtf8 \""$'\xe4\xbd\xa0\xe5\xa5\xbd'"\""
done
stops+=("no-tool||is neither in NSISDIR")

# --- The shipped example -------------------------------------------------------------
for cp in 936 1252; do
  for arch in x86 amd64 ansi; do
    mkdir -p "cp$cp/example-$arch"
  done
done

# Every prefix made first (one at a time: wineboot under load), then all
# compiles at once, four at a time per prefix.
for cp in 936 1252; do
  WINEPREFIX="$work/wineprefix-$cp" LC_ALL="$(locale_of "$cp")" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$work/wineprefix-$cp" wineserver -w
done
temp_files() { # CP: makensis's and the tool's temporary files in the prefix
  find "$work/wineprefix-$1/drive_c/users" "$work/wineprefix-$1/drive_c/windows/temp" \
    \( -name 'nst*.tmp' -o -name '*.vornelix-*' \) 2>/dev/null | sort
}
for cp in 936 1252; do temp_files "$cp" >"temp-before-$cp"; done

example_build() { # CP ARCH: from a copy of its folder in the merged NSIS
  local cp="$1" arch="$2" define=""
  [ "$arch" = amd64 ] && define=/DAMD64
  [ "$arch" = ansi ] && define=/DANSI
  local dir="$work/cp$cp/example-$arch" copy="$nsis/Examples/Vornelix-$cp-$arch"
  # A folder beside the shipped one, so that its relative folders hold and
  # parallel builds do not share an installer.
  mkdir -p "$copy" && cp "$nsis/Examples/Vornelix/Example.nsi" "$copy/"
  (cd "$copy" && WINEPREFIX="$work/wineprefix-$cp" LC_ALL="$(locale_of "$cp")" \
    wine "$makensis_exe" /V2 $define Example.nsi >"$dir/log" 2>&1; echo $? >"$dir/status")
  [ ! -f "$copy/VornelixExample.exe" ] || mv "$copy/VornelixExample.exe" "$dir/"
}
jobs_for() { # CP
  local cp="$1" name arch
  for name in "${cases[@]}"; do echo "case $cp $name"; done
  for row in "${stops[@]}" "guard-passes||"; do echo "case $cp ${row%%|*}"; done
  for arch in x86 amd64 ansi; do echo "example $cp $arch"; done
}
run_job() { # KIND CP NAME
  case "$1" in
    case) makensis "$2" "$work/cp$2/$3" ;;
    example) example_build "$2" "$3" ;;
  esac
}
export -f run_job makensis example_build locale_of windows_path
export work makensis_exe nsis
for cp in 936 1252; do
  jobs_for "$cp" | xargs -P 4 -L 1 bash -c 'run_job "$@"' _ &
done
wait
for cp in 936 1252; do WINEPREFIX="$work/wineprefix-$cp" wineserver -w; done

# --- Verdicts ------------------------------------------------------------------------
compiled() { # DIR
  [ "$(cat "$1/status" 2>/dev/null)" = 0 ] ||
    { echo "  did not compile (status $(cat "$1/status" 2>/dev/null)):"; grep -av '^ + ' "$1/log" | tail -5; return 1; }
}
defines() { # DIR SYMBOL VALUE-FILE-NAME
  local want
  want="$(cipher_of "$3")" || { echo "  the Linux tool gave no cipher text for $3"; return 1; }
  grep -aqF "!define: \"$2\"=\"$want\"" "$1/log" ||
    { echo "  $2 is not the Linux tool's $want:"; grep -aF "\"$2\"" "$1/log"; return 1; }
}
encrypts() { compiled "$1" && defines "$1" SECRET "$2"; }
stopped() { # DIR WANT
  [ "$(cat "$1/status" 2>/dev/null)" != 0 ] || { echo "  it compiled"; return 1; }
  grep -aqF -- "$2" "$1/log" && grep -aq '^!error: Vornelix' "$1/log" ||
    { echo "  no error with [$2]:"; grep -av '^ + ' "$1/log" | tail -4; return 1; }
}
for cp in 936 1252; do
  dir="$work/cp$cp"
  check "code page $cp: found in NSISDIR\\Bin (NSIS under ...\\Include\\NSIS)" encrypts "$dir/nsisdir-bin" plain.txt
  check "code page $cp: found in NSISDIR\\Bin, the header named in other letter case" encrypts "$dir/nsisdir-case" plain.txt
  check "code page $cp: found through VORNELIX_TOOL" encrypts "$dir/vornelix-tool" plain.txt
  check "code page $cp: found on the PATH, in a folder the code page cannot name" encrypts "$dir/path" plain.txt
  if compiled "$dir/names"; then
    index=0
    for name in "${value_names[@]}"; do
      check "code page $cp: the file name [$name] gives the Linux tool's cipher text" \
        defines "$dir/names" "SECRET_$index" "$name"
      index=$((index + 1))
    done
  else
    check "code page $cp: the awkward file names compile" false
  fi
  check "code page $cp: a value file named - is that file" encrypts "$dir/dash" plain.txt
  for row in "${stops[@]}"; do
    IFS='|' read -r name line want <<<"$row"
    check "code page $cp: $name stops the compile" stopped "$dir/$name" "$want"
  done
  check "code page $cp: VornelixAssertGbkToUtf8 passes a text GbkToUtf8 takes" compiled "$dir/guard-passes"
  check "code page $cp: no decoy ran" test ! -e "$work/decoy-ran"
  temp_files "$cp" >"temp-after-$cp"
  check "code page $cp: no temporary file is left" \
    diff -u "temp-before-$cp" "temp-after-$cp"
done

# The example's installers and uninstallers, one at a time in each prefix.
example_runs() { # CP ARCH
  local cp="$1" arch="$2" dir="$work/cp$1/example-$2" target results
  compiled "$dir" || return 1
  target="$dir/installed"
  local locale
  locale="$(locale_of "$cp")"
  WINEPREFIX="$work/wineprefix-$cp" run_installer --locale "$locale" "$dir/VornelixExample.exe" /S \
    "/D=$(windows_path "$target")" || return 1
  if [ "$cp" = 936 ]; then
    python3 "$root/tests/package/check_lines.py" "$target/results.txt" \
      "$root/tests/package/example-results.txt" "$arch" || return 1
  fi
  find "$work/wineprefix-$cp/drive_c/users" -name "Vornelix Example uninstall.txt" -delete 2>/dev/null
  WINEPREFIX="$work/wineprefix-$cp" run_installer --locale "$locale" "$target/Uninstall.exe" /S || return 1
  if [ "$cp" = 936 ]; then
    results="$(find "$work/wineprefix-$cp/drive_c/users" -name "Vornelix Example uninstall.txt" | head -n 1)"
    python3 "$root/tests/package/check_lines.py" "${results:-no uninstaller results}" \
      "$root/tests/package/example-uninstall-results.txt" "$arch" || return 1
  fi
  [ ! -e "$target" ] || { echo "  $target is left after the uninstaller"; return 1; }
}
for cp in 936 1252; do
  for arch in x86 amd64 ansi; do
    if [ "$cp" = 936 ]; then what="write the expected lines"; else what="end cleanly"; fi
    check "code page $cp: the example ($arch) builds, its installer and uninstaller $what" \
      example_runs "$cp" "$arch"
  done
done

echo "Windows makensis: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
