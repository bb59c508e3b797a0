#!/bin/bash
# suite: interop recipes
# Runs every recipe of the user documentation (OpenSSL, Python, PHP, Java,
# Node.js) against cipher text from the vornelix tool, in both directions.
# Needs openssl, python3-cryptography, php-cli, a JDK, nodejs and
# node-iconv-lite; a missing one fails the suite.
#
# The tool comes from the host preset's build, or from $VORNELIX_CLI.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
tool="${VORNELIX_CLI:-}"
if [ -z "$tool" ]; then
  [ -f build/host/build.ninja ] || cmake --preset host >/dev/null
  cmake --build --preset host --target vornelix >/dev/null
  tool=build/host/tools/cli/vornelix
fi
exec python3 tests/docs/run_recipes.py "$tool" docs/user/*.md
