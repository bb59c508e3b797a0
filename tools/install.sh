#!/bin/sh
# Installs the assembled dist/ and the command-line tool where NSIS and the
# system look for them (make install runs it after make dist):
#
#   $PREFIX/share/nsis/Plugins/<target>/Vornelix.dll   every target in dist/Plugins
#   $PREFIX/share/nsis/Include/Vornelix.nsh
#   $PREFIX/share/doc/vornelix/                        docs, Example.nsi, LICENSE, CHANGELOG.md
#   $PREFIX/bin/vornelix
#
# PREFIX defaults to /usr/local; DESTDIR, when set, is put in front of every
# path (a staging tree for a package). Debian's makensis reads its data from
# /usr/share/nsis (or from $NSISDIR), so with PREFIX=/usr scripts find the
# plug-in and the header as they find NSIS's own. VORNELIX_CLI names the tool
# (default: build/dist/host/tools/cli/vornelix, which make builds).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"
prefix="${PREFIX:-/usr/local}"
destdir="${DESTDIR:-}"
tool="${VORNELIX_CLI:-$root/build/dist/host/tools/cli/vornelix}"

case "$prefix" in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path, not $prefix" >&2; exit 1 ;;
esac
for needed in "$dist/Include/Vornelix.nsh" "$tool"; do
  if [ ! -f "$needed" ]; then
    echo "install: $needed is missing; run make first" >&2
    exit 1
  fi
done

data="$destdir$prefix/share/nsis"
doc="$destdir$prefix/share/doc/vornelix"
bin="$destdir$prefix/bin"

for folder in "$dist/Plugins/"*/; do
  target="$(basename "$folder")"
  install -d "$data/Plugins/$target"
  install -m 644 "$folder/Vornelix.dll" "$data/Plugins/$target/"
done
install -d "$data/Include" "$doc" "$bin"
install -m 644 "$dist/Include/Vornelix.nsh" "$data/Include/"
install -m 644 "$dist/Docs/Vornelix/"*.md "$dist/Examples/Vornelix/Example.nsi" \
  "$dist/LICENSE" "$dist/CHANGELOG.md" "$doc/"
install -m 755 "$tool" "$bin/vornelix"
echo "installed into $destdir$prefix"
