#!/bin/bash
# labels: wine slow
# suite: documentation recipes and figures
# Runs every recipe of the user documentation: the interop recipes
# (OpenSSL, Python, PHP, Java, Node.js) against cipher text from the
# vornelix tool, in both directions; the NSIS recipes in installers built
# against the x86 DLL and run under wine with code pages 936 and 1252; and
# measures the share of the word list that GbkToUtf8 turns into "", which
# exports.md and the Chinese quick start state; runs the marked shell
# sessions and the examples of the header's opening comment; decrypts every
# cipher text the documents and the example show; and holds the statements
# no example runs (the Unicode line of every snippet, the makensis default,
# what the quick start tells, compile-time.md's file names) to makensis.
# Opens the zip's HTML pages in headless Chromium: their links resolve
# inside the zip and their code blocks are the Markdown's; the index's
# screenshot stays in build/docs-test/index.png. Needs openssl,
# python3-cryptography, php-cli, a JDK, nodejs, node-iconv-lite, nsis,
# wine, chromium and a font for Chinese (fonts-noto-cjk); a missing one
# fails the suite.
#
# The tool comes from the host preset's build, or from $VORNELIX_CLI; the
# DLL from the mingw32 preset's, whose installer tests' wine prefixes the
# NSIS recipes share.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
tool="${VORNELIX_CLI:-}"
if [ -z "$tool" ]; then
  { [ -f build/host/build.ninja ] || cmake --preset host >/dev/null; } &&
    cmake --build --preset host --target vornelix >/dev/null || { echo "FAIL building the tool"; exit 1; }
  tool=build/host/tools/cli/vornelix
fi
{ [ -f build/mingw32/build.ninja ] || cmake --preset mingw32 >/dev/null; } &&
  cmake --build --preset mingw32 --target Vornelix >/dev/null || { echo "FAIL building mingw32"; exit 1; }
# The zip, for its HTML pages, as tools/make-dist.sh makes it from the
# presets' builds.
{ [ -f build/mingw64/build.ninja ] || cmake --preset mingw64 >/dev/null; } &&
  cmake --build --preset mingw64 --target Vornelix >/dev/null &&
  cmake --build --preset mingw32 --target VornelixAnsi vornelix >/dev/null &&
  tools/make-dist.sh >/dev/null || { echo "FAIL making the zip"; exit 1; }
zips=(dist/Vornelix-*.zip)

status=0
python3 tests/docs/run_recipes.py "$tool" docs/user/*.md || status=1
python3 tests/docs/check_cipher_texts.py "$tool" README.md CHANGELOG.md docs/user/*.md \
  nsis/Examples/Vornelix/Example.nsi nsis/Include/Vornelix.nsh || status=1
python3 tests/docs/run_nsis_recipes.py "$tool" build/mingw32/src build/mingw32/tests/installer/work \
  docs/user/*.md nsis/Include/Vornelix.nsh || status=1
python3 tests/docs/check_sessions.py "$tool" docs/user/*.md || status=1
python3 tests/docs/check_claims.py "$tool" docs/user || status=1
python3 tests/docs/check_gbk_share.py "$tool" docs/user/exports.md docs/user/quick-start.zh-CN.md ||
  status=1
python3 tests/docs/check_html.py "${zips[0]}" docs/user build/docs-test/index.png || status=1
exit $status
