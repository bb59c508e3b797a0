#!/bin/sh
# suite: code pages: host stand-in against the Windows build under wine
# Needs the host and mingw32 presets built (the runner builds them first).
set -eu
cd "$(dirname "$0")/../.."
exec tests/encoding/differential.sh "$PWD/build/host" "$PWD/build/mingw32"
