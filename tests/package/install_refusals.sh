# shellcheck shell=bash
# Sourced by suite.sh (it needs its check, $root, $work and $log): what
# make install and make uninstall must refuse, each leaving every file as
# it was. make uninstall follows no link planted under PREFIX and takes no
# manifest line that reaches outside it; make install takes no PREFIX or
# DESTDIR that its manifest could not hold.

# The staging tree and the folder a link points into: each name (links not
# followed) with its kind, a link's target, a file's sum.
snapshot() { # FOLDER...
  local folder
  for folder in "$@"; do
    (cd "$folder" && { find . -mindepth 1 -printf '%y %p -> %l\n'; find . -type f -exec sha256sum {} +; } |
      LC_ALL=C sort)
  done
}
install_into() { # TREE
  VORNELIX_CLI="$root/build/host/tools/cli/vornelix" PREFIX=/usr DESTDIR="$1" \
    "$root/tools/install.sh" >"$log" 2>&1 || { cat "$log"; false; }
}

# Each case plants something in a fresh install (TREE, PREFIX=/usr) and in
# ELSEWHERE, a folder beside it that holds a file of the same name as one
# installed; make uninstall must fail, say why, and change nothing in either.
plant_include_link() { # share/nsis/Include is a link into ELSEWHERE
  rm -rf "$1/usr/share/nsis/Include" && ln -s "$2" "$1/usr/share/nsis/Include"
}
plant_tool_link() { # the installed tool replaced by a link to ELSEWHERE's file
  rm -f "$1/usr/bin/vornelix" && ln -s "$2/Vornelix.nsh" "$1/usr/bin/vornelix"
}
plant_line_through_link() { # a folder link under PREFIX, a manifest line through it
  ln -s "$2" "$1/usr/share/nsis/Extra"
  echo "f /usr/share/nsis/Extra/Vornelix.nsh" >>"$1/usr/share/doc/vornelix/install-manifest.txt"
}
plant_folder_line_outside() { # an empty folder outside PREFIX, named by a d line
  mkdir "$1/opt"
  echo "d /opt" >>"$1/usr/share/doc/vornelix/install-manifest.txt"
}
plant_dotdot_line() { # a file line that climbs out of PREFIX
  echo "f /usr/../Vornelix.nsh" >>"$1/usr/share/doc/vornelix/install-manifest.txt"
  echo planted >"$1/Vornelix.nsh"
}
for case in "share/nsis/Include is a symbolic link to another folder|plant_include_link|symbolic link" \
  "the installed tool is a symbolic link to another file|plant_tool_link|symbolic link" \
  "a manifest line reaches another folder through a link|plant_line_through_link|symbolic link" \
  "a manifest d line names a folder outside PREFIX|plant_folder_line_outside|outside PREFIX" \
  "a manifest line climbs out of PREFIX with ..|plant_dotdot_line|\.\. parts"; do
  IFS='|' read -r name plant reason <<<"$case"
  tree="$work/refusal/tree" elsewhere="$work/refusal/elsewhere"
  rm -rf "$work/refusal" && mkdir -p "$elsewhere" && echo "another package's" >"$elsewhere/Vornelix.nsh"
  refused() {
    install_into "$tree" && "$plant" "$tree" "$elsewhere" || return 1
    local before
    before="$(snapshot "$tree" "$elsewhere")"
    if PREFIX=/usr DESTDIR="$tree" "$root/tools/uninstall.sh" >"$log" 2>&1; then
      echo "  make uninstall took it:"; cat "$log"; return 1
    fi
    grep -q "nothing removed" "$log" && grep -q -e "$reason" "$log" || { cat "$log"; return 1; }
    [ "$(snapshot "$tree" "$elsewhere")" = "$before" ] ||
      { echo "  changed:"; diff <(echo "$before") <(snapshot "$tree" "$elsewhere"); false; }
  }
  check "make uninstall refuses, removing nothing, when $name" refused
done

# A PREFIX that is itself a link is the folder it names: installed through
# it, uninstalled through it.
through_link() {
  local tree="$work/refusal/linked"
  rm -rf "$work/refusal" && mkdir -p "$tree/real-usr" && ln -s real-usr "$tree/usr"
  install_into "$tree" && PREFIX=/usr DESTDIR="$tree" "$root/tools/uninstall.sh" >"$log" 2>&1 ||
    { cat "$log"; return 1; }
  [ -z "$(find "$tree/real-usr" -mindepth 1)" ] || { find "$tree/real-usr"; false; }
}
check "make uninstall with a PREFIX that is a link removes what make install put there" through_link

# A newline would split a manifest line: nothing is installed.
newline_refused() { # PREFIX DESTDIR
  rm -rf "$work/refusal" && mkdir -p "$work/refusal"
  if VORNELIX_CLI="$root/build/host/tools/cli/vornelix" PREFIX="$1" DESTDIR="$2" \
      "$root/tools/install.sh" >"$log" 2>&1; then
    echo "  make install took it"; return 1
  fi
  grep -q "must not hold a newline" "$log" || { cat "$log"; return 1; }
  [ -z "$(find "$work/refusal" -mindepth 1)" ] || { find "$work/refusal"; false; }
}
check "make install refuses a PREFIX holding a newline" \
  newline_refused "/usr
/x" "$work/refusal/stage"
check "make install refuses a DESTDIR holding a newline" \
  newline_refused /usr "$work/refusal/new
line"
rm -rf "$work/refusal"
