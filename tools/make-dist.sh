#!/bin/sh
# Assembles dist/ in the layout users unpack over their NSIS folder, and
# dist/Vornelix-<version>.zip of it:
#
#   Plugins/x86-unicode/Vornelix.dll     from build/mingw32 (cmake --preset mingw32)
#   Plugins/amd64-unicode/Vornelix.dll   from build/mingw64 (cmake --preset mingw64)
#   Plugins/x86-ansi/Vornelix.dll        from build/mingw32 (its x86-ansi folder)
#   Include/Vornelix.nsh                 from nsis/Include
#   Examples/Vornelix/Example.nsi        from nsis/Examples/Vornelix
#   Docs/Vornelix/                       from docs/user
#   Bin/vornelix.exe                     from build/mingw32 (the command-line tool)
#   LICENSE, CHANGELOG.md                from the top of the tree
#
# The version is the one of project() in the top-level CMakeLists.txt. The
# zip's entries are sorted and dated at the last commit, so the same tree
# gives the same zip. VORNELIX_MINGW32_BUILD and VORNELIX_MINGW64_BUILD name
# other build folders.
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
mkdir -p "$dist/Bin" && cp "$tool" "$dist/Bin/"
cp "$root/LICENSE" "$root/CHANGELOG.md" "$dist/"

stamp="$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || true)"
zip="Vornelix-$version.zip"
(
  cd "$dist"
  if [ -n "$stamp" ]; then
    find Bin Plugins Include Examples Docs LICENSE CHANGELOG.md -exec touch -t "$stamp" {} +
  fi
  find Bin Plugins Include Examples Docs LICENSE CHANGELOG.md | LC_ALL=C sort | zip -q -X -D "$zip" -@
)

echo "dist/ assembled (version $version):"
(cd "$dist" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
