#!/bin/bash
# suite: distributable package
# The zip as a user gets it, unpacked over a copy of the NSIS installation
# and nothing else: exactly the expected files; the three DLLs of the right
# machine type with a version resource of the project's version; the
# example builds as it is, for x86-unicode, amd64-unicode and x86-ansi
# (an installer built with "Unicode false"), and its
# installers, run under wine, show the expected results and uninstall; the
# header's macros give the exports' results and leave the stack as it was,
# in an installer and in an uninstaller section, and when the plug-in fails.
# The zip unpacked into a folder of its own: the example builds from the
# zip's root (also with -NOCD) and from its own folder. make install into a DESTDIR staging
# tree with PREFIX=/usr: exactly the expected files, in the data folder
# Debian's makensis reads, so that a script without !addplugindir or
# !addincludedir builds against it and its installers work.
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
Docs/Vornelix/aes.md
Docs/Vornelix/ansi.md
Docs/Vornelix/command-line.md
Docs/Vornelix/compile-time.md
Docs/Vornelix/exports.md
Docs/Vornelix/recipes.md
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

check "x86 DLL: i386, version resource" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/x86-unicode/Vornelix.dll" "$version" i386
check "amd64 DLL: amd64, version resource" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/amd64-unicode/Vornelix.dll" "$version" amd64
check "x86 ANSI DLL: i386, version resource" \
  python3 "$here/check_version.py" "$NSISDIR/Plugins/x86-ansi/Vornelix.dll" "$version" i386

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

# --- The example, built as it is ----------------------------------------------------
for arch in x86 amd64 ansi; do
  define=""
  [ "$arch" = amd64 ] && define="-DAMD64"
  [ "$arch" = ansi ] && define="-DANSI"
  example="$NSISDIR/Examples/Vornelix"
  log="$work/runs/example-$arch.log"
  # shellcheck disable=SC2086 # no define for x86
  if ! (cd "$example" && makensis -V2 $define Example.nsi) >"$log" 2>&1; then
    check "example builds for $arch" false
    cat "$log"
    continue
  fi
  check "example builds for $arch" true
  installer="$work/runs/example-$arch.exe"
  mv "$example/VornelixExample.exe" "$installer"
  target="$work/runs/example-$arch-installed"
  check "example ($arch) installer ends cleanly" \
    run_wine "$arch" "$installer" /S "/D=$(windows_path "$target")"
  check "example ($arch) shows the expected results" python3 - "$target/results.txt" \
    "$here/example-results.txt" "$arch" <<'EOF'
import sys
try:
    raw = open(sys.argv[1], "rb").read()
except OSError as error:
    sys.exit("  the example wrote no results: %s" % error)
# The ANSI installer writes its code page's bytes (936 here) and leaves out
# the one case its code page cannot hold the text of; the rest must agree.
ansi = sys.argv[3] == "ansi"
got = raw.decode("gbk" if ansi else "utf-16").replace("\r\n", "\n")
want = open(sys.argv[2], encoding="ascii").read().encode("ascii").decode("unicode_escape")
if ansi:
    want = "".join(line for line in want.splitlines(True) if "no code page 936 form" not in line)
if got != want:
    for g, w in zip(got.split("\n"), want.split("\n")):
        if g != w:
            print("  got      %s\n  expected %s" % (ascii(g), ascii(w)))
    sys.exit(1)
EOF
  # The uninstaller copies itself away and runs from there, so that it can
  # delete itself and the folder; wineserver -w waits for that copy.
  check "example ($arch) uninstaller ends cleanly" run_wine "$arch" "$target/Uninstall.exe" /S
  check "example ($arch) uninstalls" test ! -e "$target"
done

# --- The zip unpacked into a folder of its own ---------------------------------------
# The example must find the header and the plug-ins relative to its own
# file, whatever folder makensis starts in, and also with /NOCD, which keeps
# makensis in that folder.
python3 -m zipfile -e "$zip" "$work/standalone"
for arch in x86 amd64; do
  define=""
  [ "$arch" = amd64 ] && define="-DAMD64"
  for from in "the zip's root" "its own folder" "the zip's root with -NOCD"; do
    log="$work/runs/standalone-$arch.log"
    rm -f "$work/standalone/Examples/Vornelix/VornelixExample.exe"
    if [ "$from" = "the zip's root" ]; then
      # shellcheck disable=SC2086
      (cd "$work/standalone" && NSISDIR="$work/plain-nsis" makensis -V2 $define Examples/Vornelix/Example.nsi)
    elif [ "$from" = "the zip's root with -NOCD" ]; then
      # The installer is written into the folder makensis stays in.
      # shellcheck disable=SC2086
      (cd "$work/standalone" && NSISDIR="$work/plain-nsis" makensis -V2 -NOCD $define \
        Examples/Vornelix/Example.nsi && mv VornelixExample.exe Examples/Vornelix/)
    else
      # shellcheck disable=SC2086
      (cd "$work/standalone/Examples/Vornelix" && NSISDIR="$work/plain-nsis" makensis -V2 $define Example.nsi)
    fi >"$log" 2>&1
    built() { [ -f "$work/standalone/Examples/Vornelix/VornelixExample.exe" ] || { cat "$log"; false; }; }
    check "example ($arch) builds from the unpacked zip, makensis run from $from" built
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
tool_version() { [ "$("$stage/usr/bin/vornelix" --version 2>&1)" = "vornelix $version" ]; }
check "the installed tool is this version's" tool_version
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

echo "distributable package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
