#!/bin/bash
# Holds tests/support/run_installer.sh, which every suite runs its
# installers through, to its promise: a run fails on an exit status other
# than the one expected and on a plug-in folder left behind, with the
# status or the folder in its message, even when the installer wrote its
# results in full (ending.nsi does, then ends as each row says).
#
#   check.sh PLUGIN_DIR WORK
#
# PLUGIN_DIR holds UnloadFault.dll (unload_fault_plugin.cpp); WORK gets
# the installers and a wine prefix of its own, removed at the end.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
plugin_dir="$(cd "$1" && pwd)"
mkdir -p "$2"
work="$(cd "$2" && pwd)"
. "$here/../../support/wine_prefix.sh"
. "$here/../../support/run_installer.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
export WINEPREFIX="$work/wineprefix"
trap 'remove_wine_prefix "$WINEPREFIX"' EXIT

# END | run_installer options | its return | the lines it must print, as
# extended regular expressions separated by ";", no more and no fewer; one
# that starts with "?" may be missing. A crash at unload leaves the folder
# every time, but wine does not always pass on its exit status: seen as 0
# for a process that faulted after its last window closed.
rows=(
  "clean||0|"
  "status|--status 3|0|"
  "status||1|^  ending-status\.exe ended with exit status 3 \(expected 0\)$"
  "crash||1|?^  ending-crash\.exe ended with exit status [1-9][0-9]* \(expected 0\)$;^  ending-crash\.exe left its plug-in folder drive_c/.*/ns[^/]*\.tmp behind$"
  "exit||1|^  ending-exit\.exe left its plug-in folder drive_c/.*/ns[^/]*\.tmp behind$"
)

failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r end options want_return want_lines <<<"$row"
  label="$end${options:+ ($options)}"
  dir="$work/$end"
  if [ ! -f "$dir/ending-$end.exe" ]; then
    mkdir -p "$dir"
    if ! makensis -V2 "-DPLUGIN_DIR=$plugin_dir" "-DOUTFILE=$dir/ending-$end.exe" "-DEND=$end" \
        "$here/ending.nsi" >"$dir/makensis.log" 2>&1; then
      echo "FAIL $label: makensis failed"; cat "$dir/makensis.log"; failed=1; continue
    fi
  fi
  rm -f "$dir/results.txt"
  # shellcheck disable=SC2086 # the options are words
  said="$(cd "$dir" && run_installer $options "$dir/ending-$end.exe" /S)"
  got_return=$?
  problems=()
  [ "$got_return" = "$want_return" ] || problems+=("returned $got_return, expected $want_return")
  # Written in full: a verdict on the results alone would pass every row.
  [ "$(tr -d '\r' <"$dir/results.txt" 2>/dev/null)" = "done 0" ] ||
    problems+=("the installer did not write its results")
  IFS=';' read -r -a patterns <<<"$want_lines"
  lines=0 expected=0
  [ -n "$said" ] && lines="$(grep -c '' <<<"$said")"
  for pattern in "${patterns[@]}"; do
    if [[ "$pattern" == \?* ]]; then
      grep -qE -- "${pattern#\?}" <<<"$said" && expected=$((expected + 1))
    else
      expected=$((expected + 1))
      grep -qE -- "$pattern" <<<"$said" || problems+=("printed no line matching [$pattern]")
    fi
  done
  [ "$lines" -eq "$expected" ] || problems+=("printed $lines lines, expected $expected")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $label"
  else
    echo "FAIL $label:"; printf '  %s\n' "${problems[@]}"; echo "  it printed:"; echo "$said"
    failed=1
  fi
done
exit $failed
