# shellcheck shell=bash
# Sourced by the suites that check what a binary says it was built from.
# build_text TREE: "VERSION (commit HASH)" as the DLLs' ProductVersion and
# vornelix --version must give it for a build of TREE: the project's
# version, the full hash of the tree's own HEAD, "-dirty" after it when
# git status shows anything (a change, staged or not, or a file neither
# tracked nor ignored), and "unknown" for a tree that is not the top of a
# git work tree of its own.
build_text() {
  local tree version top commit=unknown
  tree="$(cd "$1" && pwd -P)"
  version="$(sed -n 's/^project(Vornelix VERSION \([0-9][0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")"
  top="$(git -c safe.directory="$tree" -C "$tree" rev-parse --show-toplevel 2>/dev/null)"
  if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$tree" ]; then
    commit="$(git -c safe.directory="$tree" -C "$tree" rev-parse HEAD)"
    [ -z "$(git --no-optional-locks -c safe.directory="$tree" -C "$tree" status --porcelain)" ] ||
      commit="$commit-dirty"
  fi
  echo "$version (commit $commit)"
}
