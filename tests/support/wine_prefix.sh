# Sourced by the scripts that give a suite a wine prefix of its own.
# remove_wine_prefix DIR...: stops the wineserver of each existing prefix
# and removes it, unless KEEP_WINE_PREFIXES=1 keeps them for a quicker
# rerun. Programs of several suites side by side in one prefix were seen to
# fail to start under load, so no prefix outlives its suite.
remove_wine_prefix() {
  [ "${KEEP_WINE_PREFIXES:-0}" = 1 ] && return 0
  local prefix
  for prefix in "$@"; do
    if [ -d "$prefix" ]; then
      (cd "$prefix" && WINEPREFIX="$PWD" wineserver -k 2>/dev/null)
      rm -rf "$prefix"
    fi
  done
  return 0
}
