#!/bin/sh
# Installs the assembled dist/ and the command-line tool where NSIS and the
# system look for them (make install runs it after make dist):
#
#   $PREFIX/share/nsis/Plugins/<target>/Vornelix.dll   every target in dist/Plugins
#   $PREFIX/share/nsis/Include/Vornelix.nsh
#   $PREFIX/share/doc/vornelix/                        docs, Example.nsi, LICENSE, CHANGELOG.md
#   $PREFIX/bin/vornelix
#   $PREFIX/share/doc/vornelix/install-manifest.txt    what was installed, for make uninstall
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

# The manifest has one path a line, and make uninstall takes no path with
# "." or ".." parts: such a PREFIX would install what nothing removes.
newline='
'
case "$prefix$destdir" in
  *"$newline"*) echo "install: PREFIX and DESTDIR must not hold a newline" >&2; exit 1 ;;
esac
case "$prefix" in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path, not $prefix" >&2; exit 1 ;;
esac
case "$prefix/" in
  */./* | */../* | *//*/*)
    echo "install: PREFIX must have no . or .. or empty parts, not $prefix" >&2
    exit 1
    ;;
esac
# /usr/ is /usr; / stays itself as the empty prefix of every path.
prefix="$(printf '%s' "$prefix" | sed 's|/*$||')"
for needed in "$dist/Include/Vornelix.nsh" "$tool"; do
  if [ ! -f "$needed" ]; then
    echo "install: $needed is missing; run make first" >&2
    exit 1
  fi
done

data="$prefix/share/nsis"
doc="$prefix/share/doc/vornelix"
bin="$prefix/bin"
manifest="$doc/install-manifest.txt"

# The manifest names every file installed ("f PATH") and every folder under
# PREFIX (or PREFIX itself) that did not exist before ("d PATH"), without
# DESTDIR, so that make uninstall removes exactly those and leaves folders
# that were there already. The folders an earlier install created stay in it.
records="$(mktemp)" sorted="$(mktemp)"
trap 'rm -f "$records" "$sorted"' EXIT
if [ -f "$destdir$manifest" ]; then
  awk -v own="${prefix:-/}" -v under="$prefix/" \
    '$0 == "d " own || index($0, "d " under) == 1' "$destdir$manifest" >>"$records"
fi
folder_for() { # FOLDER (without DESTDIR): created with its missing parents, and noted
  missing="" path="$1"
  while [ ! -d "$destdir$path" ]; do
    case "$path" in
      "$prefix"/* | "${prefix:-/}") missing="$path
$missing" ;;
    esac
    [ "$path" = / ] && break
    path="$(dirname "$path")"
  done
  install -d "$destdir$1"
  printf '%s' "$missing" | sed '/^$/d; s/^/d /' >>"$records"
}
put() { # MODE FILE FOLDER (without DESTDIR) [NAME]
  name="${4:-$(basename "$2")}"
  folder_for "$3"
  install -m "$1" "$2" "$destdir$3/$name"
  echo "f $3/$name" >>"$records"
}

for folder in "$dist/Plugins/"*/; do
  put 644 "$folder/Vornelix.dll" "$data/Plugins/$(basename "$folder")"
done
put 644 "$dist/Include/Vornelix.nsh" "$data/Include"
for file in "$dist/Docs/Vornelix/"*.md "$dist/Examples/Vornelix/Example.nsi" \
  "$dist/LICENSE" "$dist/CHANGELOG.md"; do
  put 644 "$file" "$doc"
done
put 755 "$tool" "$bin" vornelix
echo "f $manifest" >>"$records"
LC_ALL=C sort -u "$records" >"$sorted"
install -m 644 "$sorted" "$destdir$manifest"
echo "installed into $destdir$prefix"
