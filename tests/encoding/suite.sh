#!/bin/sh
# labels: wine
# suite: code pages: host stand-in against the Windows build under wine
# Builds the host and mingw32 presets' code-page dumps when missing.
set -eu
cd "$(dirname "$0")/../.."
for preset in host mingw32; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target vornelix_codepage_dump >/dev/null
done
exec tests/encoding/differential.sh "$PWD/build/host" "$PWD/build/mingw32"
