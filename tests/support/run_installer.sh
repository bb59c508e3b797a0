# shellcheck shell=bash
# Sourced by every suite that runs an installer or uninstaller under wine.
#
# run_installer [--locale NAME] [--status N] [--log FILE] PROGRAM [ARG...]
#   Runs PROGRAM under wine in the caller's WINEPREFIX (and WINEARCH), with
#   LC_ALL=NAME for wine alone when given (the host need not have that
#   locale, and the shell would warn if it were set here). Waits for
#   wineserver, so that an uninstaller's copy of itself has ended too, and
#   holds the run to how it ended: the exit status must be N (0 unless
#   told), and no new ns*.tmp folder (an installer's plug-in folder) may be
#   left in the prefix's temporary folders. A run that wrote all its
#   results and then crashed, at the plug-ins' unload say, shows only
#   there. Returns 1 and prints one line per fault, indented as the
#   suites' details are, naming the status or the folder; wine's own
#   output goes to FILE (else nowhere).
#
# The prefix must be used by one program at a time: a folder is the run's
# own when it was not there before the run.

# The ns*.tmp folders in the prefix's temporary folders, one a line.
installer_temp_folders() {
  local folder
  for folder in "$WINEPREFIX"/drive_c/users/*/Temp/ns*.tmp \
    "$WINEPREFIX"/drive_c/windows/temp/ns*.tmp; do
    [ -d "$folder" ] && echo "${folder#"$WINEPREFIX"/}"
  done
  return 0
}

run_installer() {
  local expected=0 log=/dev/null locale=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --locale) locale="$2"; shift 2 ;;
      --status) expected="$2"; shift 2 ;;
      --log) log="$2"; shift 2 ;;
      *) break ;;
    esac
  done
  local program="${1##*/}" before status folder faults=0 in_locale=()
  [ -n "$locale" ] && in_locale=(env "LC_ALL=$locale")
  before="$(installer_temp_folders)"
  "${in_locale[@]}" wine "$@" >"$log" 2>&1
  status=$?
  "${in_locale[@]}" wineserver -w
  if [ "$status" -ne "$expected" ]; then
    echo "  $program ended with exit status $status (expected $expected)"
    faults=1
  fi
  while IFS= read -r folder; do
    [ -n "$folder" ] || continue
    echo "  $program left its plug-in folder $folder behind"
    faults=1
  done < <(LC_ALL=C comm -13 <(echo "$before" | LC_ALL=C sort) \
    <(installer_temp_folders | LC_ALL=C sort))
  return $faults
}
