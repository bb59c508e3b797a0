#!/bin/sh
# Assembles dist/ in the layout users unpack over their NSIS folder, and
# dist/Vornelix-<version>.zip of it:
#
#   Plugins/x86-unicode/Vornelix.dll     from build/mingw32 (cmake --preset mingw32)
#   Plugins/amd64-unicode/Vornelix.dll   from build/mingw64 (cmake --preset mingw64)
#   Plugins/x86-ansi/Vornelix.dll        from build/mingw32 (its x86-ansi folder)
#   Include/Vornelix.nsh                 from nsis/Include
#   Examples/Vornelix/Example.nsi        from nsis/Examples/Vornelix
#   Docs/Vornelix/                       from docs/user: the Markdown and
#                                        its HTML pages (index.html is the
#                                        README's), by tools/render-docs.py
#   Bin/vornelix.exe                     from build/mingw32 (the command-line tool)
#   LICENSE, CHANGELOG.md                from the top of the tree
#
#   Docs/Vornelix/SHA256SUMS             the sums of all the files above
#   SHA256SUMS                           (dist/ only) the sums of every file
#                                        of dist/ and of the zip
#
# Both sums files are in the form sha256sum -c reads, with paths from the
# top of dist/ (or of the unpacked zip). The version is the one of
# project() in the top-level CMakeLists.txt. The same tree gives the same
# bytes: the zip's entries are sorted, carry no extra fields (owners, Unix
# times), fixed modes and one time, SOURCE_DATE_EPOCH when it is set, else
# the last commit's (for a tree without git history, the newest file's),
# which must lie in the years a zip can hold, 1980 to 2107.
# VORNELIX_MINGW32_BUILD and VORNELIX_MINGW64_BUILD name other build
# folders.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"

version="$(sed -n 's/^project(Vornelix VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
if [ -z "$version" ]; then
  echo "make-dist: no project(Vornelix VERSION ...) in CMakeLists.txt" >&2
  exit 1
fi
# One line per plug-in target: the folder under Plugins/, the DLL built for
# it and the preset that builds it. tools/install.sh installs whatever
# targets dist/ holds.
mingw32_build="${VORNELIX_MINGW32_BUILD:-$root/build/mingw32}"
mingw64_build="${VORNELIX_MINGW64_BUILD:-$root/build/mingw64}"
plugins="
x86-unicode   $mingw32_build/src/Vornelix.dll   mingw32
amd64-unicode $mingw64_build/src/Vornelix.dll   mingw64
x86-ansi      $mingw32_build/src/x86-ansi/Vornelix.dll   mingw32
"
tool="$mingw32_build/tools/cli/vornelix.exe"
missing=no
while read -r target dll preset; do
  [ -n "$target" ] || continue
  if [ ! -f "$dll" ]; then
    echo "make-dist: $dll ($target) is missing;" \
      "run cmake --preset $preset && cmake --build --preset $preset" >&2
    missing=yes
  fi
done <<EOF
$plugins
EOF
if [ ! -f "$tool" ]; then
  echo "make-dist: $tool is missing; run cmake --build --preset mingw32" >&2
  missing=yes
fi
[ "$missing" = no ] || exit 1

# The one time the package carries. Only the tree's own history counts, not
# that of a repository it was unpacked into; a tree whose owner is not the
# user who builds (make as root in a user's clone) still reads its own.
epoch="${SOURCE_DATE_EPOCH:-}"
case "$epoch" in
  *[!0-9]*)
    echo "make-dist: SOURCE_DATE_EPOCH must be seconds since 1970 (digits only), not '$epoch'" >&2
    exit 1
    ;;
esac
git_here() { git -c safe.directory="$root" -C "$root" "$@" 2>/dev/null; }
if [ -z "$epoch" ] && prefix="$(git_here rev-parse --show-prefix)" && [ -z "$prefix" ]; then
  epoch="$(git_here log -1 --format=%ct || true)"
fi
if [ -z "$epoch" ]; then
  # An archive of a commit dates every file at it.
  epoch="$(find "$root" \( -path "$root/build" -o -path "$root/dist" -o -path "$root/.git" \) -prune \
    -o -type f -printf '%T@\n' | sed 's/\..*//' | sort -n | tail -n 1)"
  echo "make-dist: no SOURCE_DATE_EPOCH and no git history of the tree;" \
    "the zip is dated at its newest file" >&2
fi
# A zip holds local times from 1980 to 2107 to the even second: a time
# outside is refused, before dist/ is touched, rather than stored as
# another; an odd second is taken up, as zip would.
seconds="${epoch#"${epoch%%[!0]*}"}"
if [ "${#seconds}" -gt 10 ] || [ "${seconds:-0}" -lt 315532800 ] || [ "$seconds" -gt 4354819198 ]; then
  echo "make-dist: the time $epoch (seconds since 1970) is outside what a zip can hold," \
    "1980-01-01 00:00:00 to 2107-12-31 23:59:58 UTC (315532800 to 4354819198)" >&2
  exit 1
fi
epoch=$((seconds + seconds % 2))

rm -rf "$dist"
mkdir -p "$dist/Include" "$dist/Examples/Vornelix" "$dist/Docs/Vornelix"
while read -r target dll preset; do
  [ -n "$target" ] || continue
  mkdir -p "$dist/Plugins/$target"
  cp "$dll" "$dist/Plugins/$target/"
done <<EOF
$plugins
EOF
cp "$root/nsis/Include/Vornelix.nsh" "$dist/Include/"
cp "$root/nsis/Examples/Vornelix/Example.nsi" "$dist/Examples/Vornelix/"
cp "$root/docs/user/"*.md "$dist/Docs/Vornelix/"
if ! /usr/bin/python3 -c 'import markdown' 2>/dev/null; then
  echo "make-dist: the HTML pages need Debian's python3-markdown; run tools/install-deps.sh build" >&2
  exit 1
fi
"$root/tools/render-docs.py" "$root/docs/user" "$dist/Docs/Vornelix"
mkdir -p "$dist/Bin" && cp "$tool" "$dist/Bin/"
cp "$root/LICENSE" "$root/CHANGELOG.md" "$dist/"

# A zip's times are local times without a zone: these are UTC.
export TZ=UTC0
# zip takes options from these too.
unset ZIPOPT ZIP
zip="Vornelix-$version.zip"
(
  cd "$dist"
  sums=Docs/Vornelix/SHA256SUMS
  files="$(find Bin Plugins Include Examples Docs LICENSE CHANGELOG.md -type f | LC_ALL=C sort)"
  # shellcheck disable=SC2086 # the names are ours, without white space
  sha256sum $files >"$sums"
  files="$(printf '%s\n%s\n' "$files" "$sums" | LC_ALL=C sort)"
  # The modes the zip records are the same whatever the builder's umask.
  find . -type d -exec chmod 755 {} +
  find . -type f -exec chmod 644 {} +
  chmod 755 Bin/vornelix.exe
  find . -exec touch -d "@$epoch" {} +
  echo "$files" | zip -q -X -D "$zip" -@
  # shellcheck disable=SC2046
  sha256sum $(printf '%s\n%s\n' "$files" "$zip" | LC_ALL=C sort) >SHA256SUMS
  touch -d "@$epoch" "$zip" SHA256SUMS
)

echo "dist/ assembled (version $version, dated $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')):"
(cd "$dist" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
