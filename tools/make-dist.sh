#!/bin/sh
# Assembles dist/ in the layout users unpack over their NSIS folder, and
# dist/Vornelix-<version>.zip of it:
#
#   Plugins/x86-unicode/Vornelix.dll     from build/mingw32 (cmake --preset mingw32)
#   Plugins/amd64-unicode/Vornelix.dll   from build/mingw64 (cmake --preset mingw64)
#   Include/Vornelix.nsh                 from nsis/Include
#   Examples/Vornelix/Example.nsi        from nsis/Examples/Vornelix
#   Docs/Vornelix/                       from docs/user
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
x86_build="${VORNELIX_MINGW32_BUILD:-$root/build/mingw32}"
amd64_build="${VORNELIX_MINGW64_BUILD:-$root/build/mingw64}"
for dll in "$x86_build/src/Vornelix.dll:mingw32" "$amd64_build/src/Vornelix.dll:mingw64"; do
  if [ ! -f "${dll%:*}" ]; then
    echo "make-dist: ${dll%:*} is missing;" \
      "run cmake --preset ${dll##*:} && cmake --build --preset ${dll##*:}" >&2
    exit 1
  fi
done

rm -rf "$dist"
mkdir -p "$dist/Plugins/x86-unicode" "$dist/Plugins/amd64-unicode" "$dist/Include" \
  "$dist/Examples/Vornelix" "$dist/Docs/Vornelix"
cp "$x86_build/src/Vornelix.dll" "$dist/Plugins/x86-unicode/"
cp "$amd64_build/src/Vornelix.dll" "$dist/Plugins/amd64-unicode/"
mkdir -p "$dist/Plugins/x86-ansi" && cp "$x86_build/src/x86-ansi/Vornelix.dll" "$dist/Plugins/x86-ansi/"
cp "$root/nsis/Include/Vornelix.nsh" "$dist/Include/"
cp "$root/nsis/Examples/Vornelix/Example.nsi" "$dist/Examples/Vornelix/"
cp "$root/docs/user/"*.md "$dist/Docs/Vornelix/"

stamp="$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || true)"
zip="Vornelix-$version.zip"
(
  cd "$dist"
  if [ -n "$stamp" ]; then
    find Plugins Include Examples Docs -exec touch -t "$stamp" {} +
  fi
  find Plugins Include Examples Docs | LC_ALL=C sort | zip -q -X -D "$zip" -@
)

echo "dist/ assembled (version $version):"
(cd "$dist" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
