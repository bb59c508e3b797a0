#!/bin/sh
# Removes what tools/install.sh (make install) put under PREFIX: the files
# its manifest, $PREFIX/share/doc/vornelix/install-manifest.txt, names, and
# then the folders it created there, those that are empty now. Folders that
# were there before the install, and anything else in them, stay. Takes the
# same PREFIX (default /usr/local) and DESTDIR as the install.
set -eu
prefix="${PREFIX:-/usr/local}"
destdir="${DESTDIR:-}"
case "$prefix" in
  /*) ;;
  *) echo "uninstall: PREFIX must be an absolute path, not $prefix" >&2; exit 1 ;;
esac
manifest="$prefix/share/doc/vornelix/install-manifest.txt"
if [ ! -f "$destdir$manifest" ]; then
  echo "uninstall: $destdir$manifest is missing: nothing of Vornelix is installed" \
    "there (give the PREFIX and DESTDIR of the install)" >&2
  exit 1
fi

# Only files under PREFIX and folders, as install.sh writes them: with any
# other line nothing is removed.
while IFS= read -r line; do
  case "$line" in
    *"/../"* | *"/.." | *"/./"*) ;;
    "f $prefix/"?* | "d /"*) continue ;;
  esac
  echo "uninstall: $destdir$manifest holds \"$line\", which no install wrote;" \
    "nothing removed" >&2
  exit 1
done <"$destdir$manifest"
removed=0
while IFS= read -r line; do
  case "$line" in
    "f $manifest") ;; # last, so that a failed run can be run again
    f\ *) rm -f "$destdir${line#f }" && removed=$((removed + 1)) ;;
  esac
done <"$destdir$manifest"
folders="$(sed -n 's/^d //p' "$destdir$manifest")"
rm -f "$destdir$manifest"
# Deepest first; rmdir leaves a folder that holds anything.
printf '%s\n' "$folders" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
  while IFS= read -r folder; do
    [ -n "$folder" ] && rmdir "$destdir$folder" 2>/dev/null || true
  done
echo "removed $((removed + 1)) files from $destdir$prefix"
