#!/bin/sh
# Assembles dist/ in the layout users unpack over their NSIS folder.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist/Plugins/x86-unicode"
cp "$root/build/mingw32/src/Vornelix.dll" "$dist/Plugins/x86-unicode/"
echo "dist/ assembled:"
(cd "$dist" && find . -type f | sort | sed 's|^\./|  |')
