#!/bin/bash
# Compiles each test script against a freshly built plug-in, runs the
# installer silently under wine, and turns its results.txt into a verdict.
#
#   run_installer_tests.sh --plugin-dir DIR --target x86-unicode|amd64-unicode|x86-ansi
#                          --codepage 1252|936|932|65001 --work DIR SCRIPT.nsi...
#
# For x86-ansi each script is first derived for the code page by
# ansi_derive.py (which prints how many cases the code page cannot hold),
# unless it is written for ANSI installers already (a line "; vx-ansi:
# as it stands").
#
# Runs in a wine prefix of its own in the work directory, never in the
# user's own; the code page is set for each installer run.
set -u

plugin_dir="" target="x86-unicode" codepage="1252" work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --plugin-dir) plugin_dir="$2"; shift 2 ;;
    --target) target="$2"; shift 2 ;;
    --codepage) codepage="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$plugin_dir" ] || [ -z "$work" ] || [ $# -eq 0 ]; then
  echo "usage: $0 --plugin-dir DIR --target T --codepage CP --work DIR SCRIPT..." >&2
  exit 2
fi
[ -f "$plugin_dir/Vornelix.dll" ] || { echo "no Vornelix.dll in $plugin_dir" >&2; exit 2; }

here="$(cd "$(dirname "$0")" && pwd)"
plugin_dir="$(cd "$plugin_dir" && pwd)"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$target" = "amd64-unicode" ]; then export WINEARCH=win64; else export WINEARCH=win32; fi
# A prefix of this run's own, made by its first installer and removed at
# its end (KEEP_WINE_PREFIXES=1 keeps it), used by one installer at a time:
# installers run side by side in a prefix that other suites' programs
# share were seen to fail to start ("could not load kernel32.dll") or to
# stop before their first plug-in call.
export WINEPREFIX="$work/wineprefix-$target-$codepage"
. "$here/../support/wine_prefix.sh"
. "$here/../support/run_installer.sh"
trap 'remove_wine_prefix "$WINEPREFIX"' EXIT
# wine picks its ANSI code page from the locale name; the host need not have
# that locale installed, so it is given to wine alone.
case "$codepage" in
  936) wine_locale=zh_CN.UTF-8 ;;
  932) wine_locale=ja_JP.UTF-8 ;;
  1252) wine_locale=en_US.UTF-8 ;;
  65001) wine_locale=hi_IN.UTF-8 ;; # a locale whose ANSI code page is UTF-8
  *) echo "unsupported code page $codepage" >&2; exit 2 ;;
esac

failed=0
for script in "$@"; do
  name="$(basename "$script" .nsi)"
  dir="$work/$name-$target-$codepage"
  rm -rf "$dir" && mkdir -p "$dir"
  source="$script"
  if [ "$target" = "x86-ansi" ] && ! grep -q '^; vx-ansi: as it stands' "$script"; then
    source="$dir/$name-ansi.nsi"
    if ! python3 "$here/ansi_derive.py" --codepage "$codepage" "$script" "$source" >"$dir/derive.log" 2>&1; then
      echo "FAIL $name: ansi_derive.py failed"; cat "$dir/derive.log"; failed=1; continue
    fi
    sed "s/^/$name [cp$codepage]:/" "$dir/derive.log"
  fi
  if ! makensis -V2 -INPUTCHARSET UTF8 "-DVX_PLUGIN_DIR=$plugin_dir" "-DVX_TARGET=$target" \
      "-DVX_OUTFILE=$dir/$name.exe" "-DVX_CODEPAGE=$codepage" "-X!addincludedir $here" \
      "-X!addincludedir $here/../../nsis/Include" "$source" >"$dir/makensis.log" 2>&1; then
    echo "FAIL $name: makensis failed"; cat "$dir/makensis.log"; failed=1; continue
  fi
  # How the installer ended is part of the verdict: results written in
  # full by an installer that then crashed, or left its plug-in folder, fail.
  ended="$(cd "$dir" && run_installer --locale "$wine_locale" --log "$dir/wine.log" \
    "$dir/$name.exe" /S 2>/dev/null)"
  ended_status=$?
  if ! python3 "$here/read_results.py" "$dir/results.txt" "$name [$target, cp$codepage]" "$codepage"; then
    failed=1
  fi
  if [ "$ended_status" -ne 0 ]; then
    sed "s/^  /FAIL $name [$target, cp$codepage]: /" <<<"$ended"
    failed=1
  fi
done
exit $failed
