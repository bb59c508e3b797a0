#!/bin/sh
# Removes what tools/install.sh (make install) put under PREFIX: the files
# its manifest, $PREFIX/share/doc/vornelix/install-manifest.txt, names, and
# then the folders it created there, those that are empty now. Folders that
# were there before the install, and anything else in them, stay. Takes the
# same PREFIX (default /usr/local) and DESTDIR as the install.
#
# Every line is checked before anything is removed, and with one that fails
# nothing is: a line must name a path under PREFIX (after DESTDIR and any
# link in PREFIX itself are resolved) without "." or ".." parts, and no part
# of the path below PREFIX may be a symbolic link, since install.sh creates
# none and one planted there would send a removal into another folder.
set -eu
prefix="${PREFIX:-/usr/local}"
destdir="${DESTDIR:-}"
newline='
'
case "$prefix$destdir" in
  *"$newline"*) echo "uninstall: PREFIX and DESTDIR must not hold a newline" >&2; exit 1 ;;
esac
case "$prefix" in
  /*) ;;
  *) echo "uninstall: PREFIX must be an absolute path, not $prefix" >&2; exit 1 ;;
esac
# /usr/ is /usr; / stays itself as the empty prefix of every path.
prefix="$(printf '%s' "$prefix" | sed 's|/*$||')"
manifest="$prefix/share/doc/vornelix/install-manifest.txt"
if [ ! -f "$destdir$manifest" ]; then
  echo "uninstall: $destdir$manifest is missing: nothing of Vornelix is installed" \
    "there (give the PREFIX and DESTDIR of the install)" >&2
  exit 1
fi
base="$(realpath -e -- "$destdir${prefix:-/}")"
[ "$base" = / ] && base=""

refuse() { # LINE REASON: no line of the manifest is acted on
  echo "uninstall: $destdir$manifest holds \"$1\": $2; nothing removed" >&2
  exit 1
}
# Checks one path of the manifest (without DESTDIR) of KIND f or d and
# prints where it lies under the resolved PREFIX.
place_of() { # KIND PATH LINE
  case "$2" in
    */../* | */.. | */./* | */. | *//*) refuse "$3" "a path with . or .. parts or an empty part" ;;
  esac
  case "$2" in
    "$prefix"/?*) ;;
    "${prefix:-/}") [ "$1" = d ] || refuse "$3" "PREFIX itself is no file" ;;
    *) refuse "$3" "a path outside PREFIX ($prefix)" ;;
  esac
  rest="${2#"$prefix"}" at="$base"
  while [ -n "$rest" ]; do
    rest="${rest#/}" part="${rest%%/*}"
    rest="${rest#"$part"}"
    at="$at/$part"
    if [ -L "$at" ]; then
      refuse "$3" "$at is a symbolic link, which no install made"
    fi
  done
  if [ -e "$at" ]; then
    case "$1" in
      f) [ -f "$at" ] || refuse "$3" "$at is not a plain file" ;;
      d) [ -d "$at" ] || refuse "$3" "$at is not a folder" ;;
    esac
    case "$(realpath -e -- "$at")" in
      "$base" | "$base"/*) ;;
      *) refuse "$3" "$at lies outside PREFIX once resolved" ;;
    esac
  fi
  printf '%s\n' "$at"
}

# The lines as install.sh writes them, each turned into its resolved place.
files="" folders="" own=""
while IFS= read -r line; do
  case "$line" in
    "f "?*) at="$(place_of f "${line#f }" "$line")" || exit 1
      if [ "${line#f }" = "$manifest" ]; then own="$at"; else files="$files$at$newline"; fi ;;
    "d "?*) at="$(place_of d "${line#d }" "$line")" || exit 1
      folders="$folders$at$newline" ;;
    *) refuse "$line" "no install writes such a line" ;;
  esac
done <"$destdir$manifest"

removed=0
while IFS= read -r file; do
  [ -n "$file" ] || continue
  rm -f -- "$file"
  removed=$((removed + 1))
done <<EOF
$files
EOF
# Last, so that a failed run can be run again.
rm -f -- "${own:-$destdir$manifest}"
# Deepest first; rmdir leaves a folder that holds anything.
printf '%s' "$folders" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
  while IFS= read -r folder; do
    [ -n "$folder" ] && rmdir -- "$folder" 2>/dev/null || true
  done
echo "removed $((removed + 1)) files from $destdir$prefix"
