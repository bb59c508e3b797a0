#!/bin/bash
# vornelix.exe's output in a console shows as text: wine gives a program
# whose standard output is a terminal a console, so `script` supplies one.
# The same result through a pipe is the UTF-8 bytes and one newline.
#
#   console_test.sh VORNELIX_WINE_WRAPPER
set -u
wrapper="$1"
text=$'\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c' # four Chinese characters
want=$'\xe5\xa5\xbd\xe4\xb8\x96'                        # the middle two
status=0
shown="$(script -qec "'$wrapper' call substr '$text' 1 2" /dev/null)"
case "$shown" in
  *"$want"*) ;;
  *) echo "FAIL console: shows [$shown], expected [$want]"; status=1 ;;
esac
piped="$("$wrapper" call substr "$text" 1 2 | od -An -tx1 | tr -d ' \n')"
[ "$piped" = "e5a5bde4b8960a" ] || { echo "FAIL pipe: bytes $piped"; status=1; }
[ $status -eq 0 ] && echo "ok   console shows the text; a pipe gets its UTF-8 bytes"
exit $status
