#!/bin/bash
# labels: package wine
# suite: distributable package
# The zip as a user gets it, unpacked over a copy of the NSIS installation
# and nothing else: exactly the expected files; the three DLLs of the right
# machine type with a version resource of the project's version that names
# the commit of this tree (and the installed tool says the same). The
# example, unpacked with the zip over the NSIS folder and into a folder of
# its own (built from the zip's root, with and without -NOCD, and from its
# own folder), builds as it is for x86-unicode, amd64-unicode and x86-ansi
# (an installer built with "Unicode false"); its installers, run under
# wine, write exactly the expected lines, and so do their uninstallers,
# which then leave nothing. The header's macros give the exports' results
# and leave the stack as it was, in an installer and in an uninstaller
# section, and when the plug-in fails. make install into a DESTDIR staging
# tree with PREFIX=/usr: exactly the expected files, in the data folder
# Debian's makensis reads, so that a script without !addplugindir or
# !addincludedir builds against it and its installers work; make uninstall
# then leaves what was there before, and refuses, removing nothing, a link
# planted under PREFIX or a manifest line that reaches outside it
# (install_refusals.sh).
#
# Builds both DLLs through the mingw32 and mingw64 presets and runs
# tools/make-dist.sh first (VORNELIX_MINGW32_BUILD / VORNELIX_MINGW64_BUILD
# name other, already built, build folders).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

if [ -z "${VORNELIX_MINGW32_BUILD:-}" ] || [ -z "${VORNELIX_MINGW64_BUILD:-}" ]; then
  for preset in mingw32 mingw64; do
    { [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null; } &&
      cmake --build --preset "$preset" >/dev/null || { echo "FAIL building $preset"; exit 1; }
  done
fi
tools/make-dist.sh >/dev/null || { echo "FAIL tools/make-dist.sh"; exit 1; }

version="$(sed -n 's/^project(Vornelix VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)"
zip="dist/Vornelix-$version.zip"
work="$root/build/package-test"
rm -rf "$work/nsis" "$work/nsis-failing" "$work/runs" "$work/plain-nsis" "$work/standalone" "$work/stage"
. "$root/tests/support/wine_prefix.sh"
. "$root/tests/support/run_installer.sh"
trap 'remove_wine_prefix "$work"/wineprefix-*' EXIT
mkdir -p "$work/nsis" "$work/runs" "$work/plain-nsis" "$work/standalone"

passed=0 failed=0
check() { # NAME COMMAND...: one verdict line per check
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# --- The zip's contents -------------------------------------------------------
expected_files="Bin/vornelix.exe
CHANGELOG.md
Docs/Vornelix/README.md
Docs/Vornelix/SHA256SUMS
Docs/Vornelix/aes.html
Docs/Vornelix/aes.md
Docs/Vornelix/ansi.html
Docs/Vornelix/ansi.md
Docs/Vornelix/command-line.html
Docs/Vornelix/command-line.md
Docs/Vornelix/compile-time.html
Docs/Vornelix/compile-time.md
Docs/Vornelix/exports.html
Docs/Vornelix/exports.md
Docs/Vornelix/index.html
Docs/Vornelix/quick-start.zh-CN.html
Docs/Vornelix/quick-start.zh-CN.md
Docs/Vornelix/recipes.html
Docs/Vornelix/recipes.md
Docs/Vornelix/security.html
Docs/Vornelix/security.md
Examples/Vornelix/Example.nsi
Include/Vornelix.nsh
LICENSE
Plugins/amd64-unicode/Vornelix.dll
Plugins/x86-ansi/Vornelix.dll
Plugins/x86-unicode/Vornelix.dll"
listed="$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip" |
  LC_ALL=C sort)"
same_files() { [ "$listed" = "$expected_files" ] || { echo "  the zip holds:"; echo "$listed"; false; }; }
check "the zip holds exactly the package's files" same_files

# --- An NSIS installation with the zip unpacked over it --------------------------
system_nsis="$(makensis -HDRINFO | tr ',' '\n' | sed -n 's/^NSISDIR=//p')"
# The system's NSIS without any Vornelix file a make install may have put
# there, so that only the files under test can be found.
cp -r "$system_nsis/." "$work/plain-nsis/"
find "$work/plain-nsis" -name 'Vornelix*' -exec rm -rf {} +
cp -r "$work/plain-nsis/." "$work/nsis/"
python3 -m zipfile -e "$zip" "$work/nsis"
export NSISDIR="$work/nsis"

# Each binary names the commit of this tree (tests/support/build_commit.sh).
. "$root/tests/support/build_commit.sh"
build="$(build_text "$root")"
check "x86 DLL: i386, version resource naming $build" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/x86-unicode/Vornelix.dll" "$version" "$build" i386
check "amd64 DLL: amd64, version resource naming $build" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/amd64-unicode/Vornelix.dll" "$version" "$build" amd64
check "x86 ANSI DLL: i386, version resource naming $build" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/x86-ansi/Vornelix.dll" "$version" "$build" i386

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Runs an installer or uninstaller silently under wine, with ANSI code page
# 936, in a prefix of this suite's own for its architecture, removed at the
# end; a check of its own: it must exit 0 and leave no plug-in folder
# (tests/support/run_installer.sh).
run_wine() { # ARCH PROGRAM ARGS...
  local arch="$1"; shift
  [ "$arch" = ansi ] && arch=x86 # the same 32-bit prefix
  local winearch=win32
  [ "$arch" = amd64 ] && winearch=win64
  WINEPREFIX="$work/wineprefix-$winearch" WINEARCH="$winearch" \
    run_installer --locale zh_CN.UTF-8 "$@"
}
windows_path() { echo "Z:${1//\//\\}"; }

# --- The example, built as it is, installed and uninstalled -----------------------
# Wherever the zip was unpacked (over the NSIS folder, or into a folder of
# its own), the example must find the header and the plug-ins, whatever
# folder makensis starts in, and also with -NOCD, which keeps makensis in
# that folder; and each installer it gives must write exactly the expected
# lines, and so must its uninstaller.
python3 -m zipfile -e "$zip" "$work/standalone"
define_for() { case "$1" in amd64) echo -DAMD64 ;; ansi) echo -DANSI ;; esac; }

# Builds the example of TREE (the zip's layout), NSIS's own files taken
# from NSIS, with makensis started as FROM says, and moves the installer to
# OUT.
build_example() { # TREE NSIS FROM ARCH OUT LOG
  local tree="$1" nsis="$2" from="$3" arch="$4" out="$5" log="$6" define
  define="$(define_for "$arch")"
  rm -f "$tree/Examples/Vornelix/VornelixExample.exe" "$tree/VornelixExample.exe"
  # shellcheck disable=SC2086 # no define for x86
  case "$from" in
    "the zip's root")
      (cd "$tree" && NSISDIR="$nsis" makensis -V2 $define Examples/Vornelix/Example.nsi) ;;
    "the zip's root with -NOCD") # the installer is written where makensis stays
      (cd "$tree" && NSISDIR="$nsis" makensis -V2 -NOCD $define Examples/Vornelix/Example.nsi &&
        mv VornelixExample.exe Examples/Vornelix/) ;;
    "its own folder")
      (cd "$tree/Examples/Vornelix" && NSISDIR="$nsis" makensis -V2 $define Example.nsi) ;;
  esac >"$log" 2>&1 && mv "$tree/Examples/Vornelix/VornelixExample.exe" "$out"
}

# The uninstaller writes its lines into $TEMP (C:\users\NAME\Temp in
# wine 8) of the prefix.
uninstall_results() { # ARCH
  local winearch=win32 found
  [ "$1" = amd64 ] && winearch=win64
  found="$(find "$work/wineprefix-$winearch/drive_c/users" -maxdepth 5 \
    -name "Vornelix Example uninstall.txt" 2>/dev/null | head -n 1)"
  echo "${found:-$work/wineprefix-$winearch/drive_c/users/(any)/Temp/Vornelix Example uninstall.txt}"
}

# Installs with INSTALLER, uninstalls, and checks every line both wrote.
try_example() { # LABEL ARCH INSTALLER
  local label="$1" arch="$2" installer="$3" target results
  target="${installer%.exe}-installed"
  check "example ($label): the installer ends cleanly" \
    run_wine "$arch" "$installer" /S "/D=$(windows_path "$target")"
  check "example ($label): the installer writes the expected lines" \
    python3 "$here/check_lines.py" "$target/results.txt" "$here/example-results.txt" "$arch"
  rm -f "$(uninstall_results "$arch")"
  # The uninstaller copies itself away and runs from there, so that it can
  # delete itself and the folder; wineserver -w waits for that copy.
  check "example ($label): the uninstaller ends cleanly" run_wine "$arch" "$target/Uninstall.exe" /S
  results="$(uninstall_results "$arch")"
  check "example ($label): the uninstaller writes the expected lines" \
    python3 "$here/check_lines.py" "$results" "$here/example-uninstall-results.txt" "$arch"
  check "example ($label) uninstalls" test ! -e "$target"
}

for arch in x86 amd64 ansi; do
  for where in "the NSIS folder|$work/nsis|$work/nsis|its own folder" \
    "a folder of its own|$work/standalone|$work/plain-nsis|the zip's root" \
    "a folder of its own|$work/standalone|$work/plain-nsis|its own folder" \
    "a folder of its own|$work/standalone|$work/plain-nsis|the zip's root with -NOCD"; do
    IFS='|' read -r layout tree nsis from <<<"$where"
    label="$arch, zip unpacked into $layout, makensis run from $from"
    run="$work/runs/example-$arch-$(echo "$layout $from" | tr -c 'a-zA-Z0-9\n' -)"
    if build_example "$tree" "$nsis" "$from" "$arch" "$run.exe" "$run.log"; then
      check "example builds ($label)" true
      try_example "$label" "$arch" "$run.exe"
    else
      check "example builds ($label)" false
      cat "$run.log"
    fi
  done
done

# --- The header in an installer and an uninstaller ------------------------------------
for arch in x86 amd64 ansi; do
  define=""
  [ "$arch" = amd64 ] && define="-DAMD64"
  [ "$arch" = ansi ] && define="-DANSI"
  dir="$work/runs/header-$arch"
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  if ! makensis -V2 $define "-DOUTFILE=$dir/header.exe" "$here/header.nsi" >"$dir/makensis.log" 2>&1; then
    check "header test builds for $arch" false
    cat "$dir/makensis.log"
    continue
  fi
  check "header installer ($arch) ends cleanly" run_wine "$arch" "$dir/header.exe" /S
  check "header in an installer ($arch)" \
    python3 "$root/tests/installer/read_results.py" "$dir/results.txt" "header [$arch]" 936
  check "header uninstaller ($arch) ends cleanly" \
    run_wine "$arch" "$dir/uninstall.exe" /S "_?=$(windows_path "$dir")"
  check "header in an uninstaller ($arch)" \
    python3 "$root/tests/installer/read_results.py" "$dir/un-results.txt" "header, uninstaller [$arch]" 936
done

# --- The header when the plug-in fails -----------------------------------------------
# Only memory pressure makes the real plug-in fail, so a stand-in that always
# does takes its place in a second copy of the installation.
dir="$work/runs/header-failure"
mkdir -p "$dir"
cp -r "$NSISDIR" "$work/nsis-failing"
if i686-w64-mingw32-g++ -std=c++17 -Wall -Wextra -Werror -shared -s -static-libgcc \
    -o "$work/nsis-failing/Plugins/x86-unicode/Vornelix.dll" "$here/failing_plugin.cpp" &&
    NSISDIR="$work/nsis-failing" makensis -V2 "-DOUTFILE=$dir/header_failure.exe" \
      "$here/header_failure.nsi" >"$dir/makensis.log" 2>&1; then
  check "header installer with a failing plug-in ends cleanly" \
    run_wine x86 "$dir/header_failure.exe" /S
  check "header when the plug-in fails" \
    python3 "$root/tests/installer/read_results.py" "$dir/results.txt" "header, failing plug-in" 936
else
  check "header failure test builds" false
  cat "$dir/makensis.log"
fi
rm -rf "$work/nsis-failing"

# --- make install, PREFIX=/usr, into a staging tree ------------------------------------
# Debian's makensis reads its data from the folder it was built for, which
# -HDRINFO shows as NSISDIR, or from $NSISDIR. PREFIX=/usr must put the
# plug-ins and the header into that very folder.
stage="$work/stage"
( [ -f build/host/build.ninja ] || cmake --preset host >/dev/null ) &&
  cmake --build --preset host --target vornelix >/dev/null || { echo "FAIL building the tool"; exit 1; }
log="$work/runs/install.log"
if VORNELIX_CLI="$root/build/host/tools/cli/vornelix" \
    make -s -o dist install PREFIX=/usr DESTDIR="$stage" >"$log" 2>&1; then
  check "make install" true
else
  check "make install" false
  cat "$log"
fi
installed="$(cd "$stage" && find . -type f | sed 's|^\./|/|' | LC_ALL=C sort)"
expected_installed="/usr/bin/vornelix
/usr/share/doc/vornelix/CHANGELOG.md
/usr/share/doc/vornelix/Example.nsi
/usr/share/doc/vornelix/LICENSE
/usr/share/doc/vornelix/README.md
/usr/share/doc/vornelix/aes.md
/usr/share/doc/vornelix/ansi.md
/usr/share/doc/vornelix/command-line.md
/usr/share/doc/vornelix/compile-time.md
/usr/share/doc/vornelix/exports.md
/usr/share/doc/vornelix/install-manifest.txt
/usr/share/doc/vornelix/quick-start.zh-CN.md
/usr/share/doc/vornelix/recipes.md
/usr/share/doc/vornelix/security.md
/usr/share/nsis/Include/Vornelix.nsh
/usr/share/nsis/Plugins/amd64-unicode/Vornelix.dll
/usr/share/nsis/Plugins/x86-ansi/Vornelix.dll
/usr/share/nsis/Plugins/x86-unicode/Vornelix.dll"
same_installed() { [ "$installed" = "$expected_installed" ] || { echo "  installed:"; echo "$installed"; false; }; }
check "make install puts exactly the expected files under PREFIX" same_installed
check "PREFIX=/usr installs into makensis's own data folder ($system_nsis)" \
  test "$system_nsis" = /usr/share/nsis
tool_version() { [ "$("$stage/usr/bin/vornelix" --version 2>&1)" = "vornelix $build" ]; }
check "the installed tool is this version's and names this commit" tool_version
check "the installed tool runs the plug-in's code" \
  test "$("$stage/usr/bin/vornelix" call substr hello 1 3)" = ell

# The staging tree's /usr/share/nsis stands for the real one: NSIS's own
# files beneath, the installed files over them, and NSISDIR pointing there.
cp -rn "$work/plain-nsis/." "$stage/usr/share/nsis/"
check "the test script has no !addplugindir or !addincludedir" \
  bash -c "! grep -qi -e '!addplugindir' -e '!addincludedir' '$here/header.nsi'"
for arch in x86 amd64; do
  define=""
  [ "$arch" = amd64 ] && define="-DAMD64"
  dir="$work/runs/installed-$arch"
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  if ! NSISDIR="$stage/usr/share/nsis" makensis -V2 $define "-DOUTFILE=$dir/header.exe" \
      "$here/header.nsi" >"$dir/makensis.log" 2>&1; then
    check "a script builds against the installed files ($arch)" false
    cat "$dir/makensis.log"
    continue
  fi
  check "installer built against the installed files ($arch) ends cleanly" \
    run_wine "$arch" "$dir/header.exe" /S
  check "a script built against the installed files works ($arch)" \
    python3 "$root/tests/installer/read_results.py" "$dir/results.txt" "installed [$arch]" 936
done
log="$work/runs/installed-example.log"
installed_example() {
  (cd "$stage/usr/share/doc/vornelix" && NSISDIR="$stage/usr/share/nsis" makensis -V2 Example.nsi) \
    >"$log" 2>&1 || { cat "$log"; false; }
}
check "the installed example builds" installed_example

# --- make uninstall -------------------------------------------------------------------
# Install, then uninstall with the same PREFIX and DESTDIR: into a staging
# tree of its own nothing at all is left; into one that held a folder and a
# file of another package's, exactly those are left.
tree_of() { (cd "$1" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }
for case in "a staging tree of its own|" \
  "a staging tree with another package's files|usr/bin/ usr/share/nsis/Include/Other.nsh"; do
  IFS='|' read -r name others <<<"$case"
  tree="$work/uninstall-$(echo "$name" | tr -c 'a-z\n' -)"
  rm -rf "$tree"
  for other in $others; do
    case "$other" in
      */) mkdir -p "$tree/$other" ;;
      *) mkdir -p "$tree/$(dirname "$other")" && echo other >"$tree/$other" ;;
    esac
  done
  before="$(tree_of "$tree")"
  log="$work/runs/uninstall.log"
  uninstalled() {
    VORNELIX_CLI="$root/build/host/tools/cli/vornelix" \
      make -s -o dist install PREFIX=/usr DESTDIR="$tree" >"$log" 2>&1 &&
      [ -f "$tree/usr/bin/vornelix" ] &&
      make -s uninstall PREFIX=/usr DESTDIR="$tree" >>"$log" 2>&1 || { cat "$log"; return 1; }
    local after
    after="$(tree_of "$tree")"
    [ "$after" = "$before" ] || { echo "  left behind:"; diff <(echo "$before") <(echo "$after"); false; }
  }
  check "make install, then make uninstall, into $name leaves what was there before" uninstalled
done
uninstall_refused() {
  ! make -s uninstall PREFIX=/usr DESTDIR="$work/uninstall-nothing" >"$log" 2>&1 &&
    grep -q "install-manifest.txt is missing" "$log" || { cat "$log"; false; }
}
check "make uninstall where nothing is installed says so and fails" uninstall_refused
. "$here/install_refusals.sh"

echo "distributable package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
