#!/bin/sh
# Installs what a step needs on Debian 12, through the package manager, and
# does nothing when everything is there already:
#
#   install-deps.sh build   what building dist/ needs (make)
#   install-deps.sh test    that and what the tests need (make test)
set -eu

# Compilers and tools the build itself runs: CMake and Ninja, the host
# compiler for the command-line tool, the two mingw-w64 cross compilers with
# their binutils (windres for the version resource), zip for the package,
# git for the commit every binary names (without it they say "commit
# unknown", and a clone's build would not give a release's bytes),
# python3-markdown for the package's HTML pages.
build_packages="cmake ninja-build g++ make zip git python3-markdown
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64"

# What only the tests, benchmarks and fuzzing use: wine runs the Windows
# builds, makensis builds test installers, GoogleTest and Google Benchmark,
# OpenSSL for the differential tests, clang for libFuzzer, valgrind, gcovr
# for line coverage, GNU time for the tool's peak memory in the benchmarks,
# the interpreters that run the documentation's recipes, Chromium with a
# font for Chinese to open its HTML pages; locales holds the sources
# localedef compiles the locales wine maps file names through from.
test_packages="python3 locales
  nsis wine wine32:i386 wine64 gcovr
  googletest libgtest-dev libbenchmark-dev libssl-dev openssl
  clang libclang-rt-14-dev valgrind time
  php-cli openjdk-17-jdk-headless python3-cryptography nodejs node-iconv-lite
  chromium fonts-noto-cjk"

case "${1:-}" in
  build) packages="$build_packages" ;;
  test) packages="$build_packages $test_packages" ;;
  *) echo "usage: install-deps.sh build|test" >&2; exit 2 ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done
needs_i386=""
case "$packages" in
  *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || needs_i386=yes ;;
esac

if [ -z "$missing" ] && [ -z "$needs_i386" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages:$missing${needs_i386:+ (and the i386 architecture)}" >&2
  echo "Run make as root, or install them with apt-get." >&2
  exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
if [ -n "$needs_i386" ]; then
  dpkg --add-architecture i386
fi
apt-get update -q
# shellcheck disable=SC2086 # the list is meant to split into words
apt-get install -y -q $missing
