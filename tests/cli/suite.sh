#!/bin/bash
# labels: slow
# suite: command-line tool
# The vornelix tool end to end: its cipher text is byte for byte OpenSSL's
# (enc -aes-128-ecb -base64 -A with the key's code page 936 bytes
# zero-filled) plus a newline, its other commands give what the exports
# give through `call`, each refusal names its reason with exit status 1,
# usage errors exit with 2, and a 100 MiB text goes through in one call.
#
# The tool comes from the host preset's build, or from $VORNELIX_CLI; the
# mingw32 build's ctest runs this suite against vornelix.exe under wine
# (through the vornelix-wine wrapper it generates).
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
tool="${VORNELIX_CLI:-}"
if [ -z "$tool" ]; then
  { [ -f build/host/build.ninja ] || cmake --preset host >/dev/null; } &&
    cmake --build --preset host --target vornelix >/dev/null || exit 1
  tool=build/host/tools/cli/vornelix
fi
tool="$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")"
work="$(mktemp -d)"
# A full-disk case mounts a small tmpfs in the work folder.
trap 'mountpoint -q "$work/full" && umount "$work/full"; rm -rf "$work"' EXIT
cd "$work"
# vornelix.exe under wine: some cases are Linux's alone, some Windows'.
on_wine=0
case "$tool" in *vornelix-wine) on_wine=1 ;; esac
unset VORNELIX_KEY

passed=0 failed=0
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

skip() { echo "SKIP $1: $2"; }

# lacks NAME TEXT...: the last command's standard error holds none of TEXT.
lacks() {
  local name="$1" text
  shift
  for text in "$@"; do
    if grep -qF -- "$text" err.txt; then
      fail "$name" "message [$(head -c 400 err.txt)] shows [$text]"
      return
    fi
  done
}

# same NAME FILE COPY: FILE is still byte for byte COPY.
same() {
  cmp -s "$2" "$3" || fail "$1" "$2 changed: [$(head -c 100 "$2" 2>&1)]"
}

# expect NAME STATUS STDOUT STDERR -- COMMAND...
# Runs COMMAND (stdin from $in, default /dev/null) and checks its exit
# status; its standard output: STDOUT and a newline ("*": anything, "-":
# nothing at all); and that its standard error contains STDERR ("": must be
# empty, "*": anything).
in=/dev/null
expect() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 5
  "$@" <"$in" >out.txt 2>err.txt
  local got=$?
  if [ "$got" != "$status" ]; then
    fail "$name" "exit status $got, expected $status; stderr: $(head -c 400 err.txt)"
  elif [ "$out" = "-" ] && [ -s out.txt ]; then
    fail "$name" "printed [$(head -c 200 out.txt)], expected nothing"
  elif [ "$out" != "*" ] && [ "$out" != "-" ] && [ "$(cat out.txt; echo .)" != "$out"$'\n.' ]; then
    fail "$name" "printed [$(head -c 200 out.txt)], expected [$out]"
  elif [ -z "$err" ] && [ -s err.txt ]; then
    fail "$name" "unexpected message: $(head -c 400 err.txt)"
  elif [ -n "$err" ] && [ "$err" != "*" ] && ! grep -qF -- "$err" err.txt; then
    fail "$name" "message [$(head -c 400 err.txt)] lacks [$err]"
  else
    passed=$((passed + 1))
  fi
  in=/dev/null
}

# The AES key OpenSSL takes: the key file's code page 936 bytes (without
# its final newline) zero-filled to 16, as 32 hex digits.
openssl_key() {
  printf '%s' "$(cat "$1")" | iconv -f UTF-8 -t CP936 | od -An -v -tx1 | tr -d ' \n' |
    { read -r hex; printf '%s00000000000000000000000000000000' "$hex" | cut -c1-32; }
}

# --- Cipher text against OpenSSL -------------------------------------------
# Key, text (printf escapes, so this file stays ASCII): one block and
# several, 15, 16 and 17 bytes, empty, Chinese key and text, a 16-byte key
# of 8 Chinese characters, a text ending in a newline.
zh_key='\xe5\xaf\x86\xe9\x92\xa5' # two Chinese characters, 4 bytes in GBK
cases=(
  'key' 'secret'
  'k' ''
  '0123456789abcdef' '123456789012345'
  '0123456789abcdef' '1234567890123456'
  'x' '12345678901234567'
  "$zh_key"'123' 'Hello, \xe4\xb8\x96\xe7\x95\x8c! \xe4\xb8\xad\xe6\x96\x87\nline two\n'
  '\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab' 'abc'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  printf "${cases[i]}\n" >key.txt
  printf "${cases[i + 1]}" >plain.txt
  name="encrypt case $((i / 2)) equals openssl"
  { iconv -f UTF-8 -t CP936 plain.txt |
      openssl enc -aes-128-ecb -base64 -A -K "$(openssl_key key.txt)"; echo; } >openssl.txt
  expect "$name" 0 "$(cat openssl.txt)" "" -- "$tool" encrypt --key-file key.txt plain.txt
  cmp -s out.txt openssl.txt || fail "$name" "output differs from openssl byte for byte"
  cp out.txt cipher.txt
  expect "decrypt case $((i / 2)) gives the text back" 0 "*" "" -- \
    "$tool" decrypt --key-file key.txt cipher.txt
  { cat plain.txt; echo; } | cmp -s - out.txt || fail "decrypt case $((i / 2))" "not the text"
  # The export itself, through the installer's stack, agrees.
  text="$(cat plain.txt; echo .)"
  expect "encrypt case $((i / 2)) equals the export" 0 "$(cat cipher.txt)" "" -- \
    "$tool" call --key-file key.txt AES_ECB_128_Encrypt "${text%.}"
done
printf 'key\n' >key.txt

# --- Keys ---------------------------------------------------------------------
printf 'secret' >plain.txt
expect "key from VORNELIX_KEY" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  env VORNELIX_KEY=key "$tool" encrypt plain.txt
expect "key file wins over VORNELIX_KEY" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  env VORNELIX_KEY=other "$tool" encrypt --key-file key.txt plain.txt
printf 'key\r\n' >crlf.txt
expect "key file with CRLF" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --key-file crlf.txt plain.txt
in=key.txt
expect "key from standard input" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --key-file - plain.txt
printf '1234567890123456\n' >k16.txt
printf '12345678901234567\n' >k17.txt
printf '\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80ab\n' >k7zh2.txt
printf '\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80abc\n' >k7zh3.txt
printf '\n' >kempty.txt
printf 'a\xf0\x9f\x98\x80\n' >kemoji.txt
expect "16-byte key" 0 "*" "" -- "$tool" encrypt --key-file k16.txt plain.txt
expect "7 Chinese + 2 ASCII is 16 bytes" 0 "*" "" -- "$tool" encrypt --key-file k7zh2.txt plain.txt
expect "17-byte key" 1 "-" "the key is 17 bytes in code page 936" -- \
  "$tool" encrypt --key-file k17.txt plain.txt
expect "7 Chinese + 3 ASCII is 17 bytes" 1 "-" "the key is 17 bytes" -- \
  "$tool" decrypt --key-file k7zh3.txt plain.txt
expect "empty key" 1 "-" "the key is empty" -- "$tool" encrypt --key-file kempty.txt plain.txt
expect "empty VORNELIX_KEY" 1 "-" "the key is empty" -- env VORNELIX_KEY= "$tool" encrypt plain.txt
expect "key without a code page 936 form" 1 "-" "line 1, column 2 (byte 1)" -- \
  "$tool" encrypt --key-file kemoji.txt plain.txt
# Refused by the plug-in too, not taken for no key: the message says so.
expect "such a key: what the plug-in does" 1 "-" "the plug-in refuses it with an empty result" -- \
  "$tool" decrypt --key-file kemoji.txt plain.txt
expect "missing key file" 1 "-" "cannot read nokey.txt: No such file or directory" -- \
  "$tool" encrypt --key-file nokey.txt plain.txt

# --- Refused texts --------------------------------------------------------------
printf 'ok\nab\xf0\x9f\x98\x80c' >emoji.txt
printf 'ab\xe4\xb8' >cut.txt
printf 'a\0b' >with-nul.txt # not nul.txt: Windows takes that name for its null device
expect "text without a code page 936 form" 1 "-" "a character at line 2, column 3 (byte 5)" -- \
  "$tool" encrypt --key-file key.txt emoji.txt
expect "such a text: what the plug-in does" 1 "-" "the plug-in refuses it with an empty result" -- \
  "$tool" encrypt --key-file key.txt emoji.txt
# The other commands' texts are no secret: the character is shown.
expect "which character, and where" 1 "-" 'U+1F600 "'$'\xf0\x9f\x98\x80''" at line 2, column 3' -- \
  "$tool" url-encode emoji.txt
expect "text that is not UTF-8" 1 "-" "is not UTF-8 at line 1, column 3 (byte 2)" -- \
  "$tool" url-encode cut.txt
expect "text with a NUL" 1 "-" "holds a NUL character at line 1, column 2" -- \
  "$tool" encrypt --key-file key.txt with-nul.txt
expect "unreadable input" 1 "-" "cannot read $work: Is a directory" -- "$tool" url-encode "$work"
expect "GbkToUtf8 refusal names the character" 1 "-" 'break at byte 2 (in U+4E2D "' -- \
  bash -c "printf '\xe4\xb8\xad1' | '$tool' gbk-to-utf8"
# Offsets are the file's, a byte-order mark counted.
printf '\xef\xbb\xbfab\xe4\xb8' >bomcut.txt
expect "offset after a byte-order mark" 1 "-" "line 1, column 3 (byte 5)" -- "$tool" url-encode bomcut.txt
printf '\xef\xbb\xbf\xe4\xb8\xad1' >bomzh.txt
expect "GbkToUtf8 offset after a byte-order mark" 1 "-" 'break at byte 5 (in U+4E2D "' -- \
  "$tool" gbk-to-utf8 bomzh.txt
if [ "$on_wine" = 1 ]; then
  # Under code page 1252 the carrier reads the text's code page 936 bytes
  # one character a byte; the fault is still the text's own character.
  printf '\xe4\xb8\xad\xe2\x82\xac' >zh-euro.txt
  expect "GbkToUtf8 refusal under code page 1252" 1 "-" 'U+20AC "' -- \
    env VORNELIX_WINE_LC_ALL=en_US.UTF-8 "$tool" gbk-to-utf8 zh-euro.txt
  grep -qF "line 1, column 2" err.txt || fail "GbkToUtf8 refusal under code page 1252" "not column 2: $(cat err.txt)"
fi
# --code-page 936: the answer of a code page 936 machine on any machine.
# Under 1252 the UTF-8 bytes of this text read as 1252 characters, so only
# the option makes it refuse there.
printf '\xe4\xb8\x8b\xe4\xb8\x80\xe6\xad\xa5' >next.txt
expect "gbk-to-utf8 --code-page 936 refuses as code page 936 does" 1 "-" 'break at byte 8 (in U+6B65 "' -- \
  env VORNELIX_WINE_LC_ALL=en_US.UTF-8 "$tool" gbk-to-utf8 --code-page 936 next.txt
expect "gbk-to-utf8 --code-page takes 936 only" 2 "-" "--code-page takes 936 only" -- \
  "$tool" gbk-to-utf8 --code-page 1252 next.txt

# --- No key material in any message -------------------------------------------
# Messages end up in build logs, so a key's characters, its bytes and the
# value of an option are never repeated; a key's fault is named by its
# place. Each key holds "Hunter2" and the character at fault.
printf 'Hunter2\xf0\x9f\x98\x80\n' >k-noform.txt
printf 'Hunter2\xc2\xb2\n' >k-bestfit.txt
printf 'Hunter2\xe4\n' >k-notutf8.txt
printf '\xef\xbb\xbfHunter2\xf0\x9f\x98\x80\n' >k-bom.txt
hidden_rows=(
  "a key character without a GBK form|1|line 1, column 8 (byte 7)|encrypt --key-file k-noform.txt plain.txt"
  "a best-fit key character|0|warning: the key has a character at line 1, column 8 (byte 7)|encrypt --key-file k-bestfit.txt plain.txt"
  "a key that is not UTF-8|1|is not UTF-8 at line 1, column 8 (byte 7)|decrypt --key-file k-notutf8.txt c.txt"
  "a key file with a byte-order mark|1|line 1, column 8 (byte 10)|encrypt --key-file k-bom.txt plain.txt"
  "a key as -kVALUE|2|never taken on the command line|encrypt -kHunter2 plain.txt"
  "a key as --passphrase=VALUE|2|never taken on the command line|encrypt --passphrase=Hunter2"
  "an unknown option's value|2|unknown option --frob|url-encode --frob=Hunter2"
  "an unknown short option's value|2|unknown option -x|url-encode -xHunter2"
)
printf 'vU0K9dxgUsvY7RDh0kUIRQ==\n' >c.txt
for row in "${hidden_rows[@]}"; do
  IFS='|' read -r name status message arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are meant to split
  expect "key hidden: $name" "$status" "*" "$message" -- "$tool" $arguments
  lacks "key hidden: $name" Hunter2 $'\xf0\x9f\x98\x80' U+1F600 $'\xc2\xb2' U+00B2 0xE4
done
expect "key hidden: VORNELIX_KEY" 0 "*" "the key has a character at line 1, column 8 (byte 7)" -- \
  env VORNELIX_KEY=$'Hunter2\xc2\xb2' "$tool" encrypt plain.txt
lacks "key hidden: VORNELIX_KEY" Hunter2 $'\xc2\xb2' U+00B2

# --- No text of encrypt or decrypt in any message --------------------------
# Their texts are secrets too (the macro's build log shows the messages):
# a fault is named by line, column and byte. So are values given where an
# option, a command or an export belongs, and a key file that is no key.
printf 'Hunter2\xf0\x9f\x98\x80' >t-noform.txt
printf 'Hunter2\xc2\xb2' >t-bestfit.txt
printf 'Hunter2\xe4' >t-notutf8.txt
printf 'Hunter2\xe4\xb8\xad\n' >t-plain-as-cipher.txt # a plaintext given by mistake
printf 'Hunter2\xf0\x9f\x98\x80' >t-cipher-notutf8.txt
head -c 5000 /dev/zero | tr '\0' H >k-long.txt
text_rows=(
  "encrypt: a character without a GBK form|1|the text has a character without a code page 936 form: a character at line 1, column 8 (byte 7)|encrypt --key-file key.txt t-noform.txt"
  "encrypt: a best-fit character|0|warning: the text has a character at line 1, column 8 (byte 7)|encrypt --key-file key.txt t-bestfit.txt"
  "encrypt: a text that is not UTF-8|1|is not UTF-8 at line 1, column 8 (byte 7)|encrypt --key-file key.txt t-notutf8.txt"
  "decrypt: a plaintext given as the cipher text|1|the cipher text holds a character at line 1, column 8 (byte 7)|decrypt --key-file key.txt t-plain-as-cipher.txt"
  "an option where the command belongs|2|unknown option -H where a command belongs|-Hunter2"
  "a key option where the command belongs|2|keys are never taken on the command line|-kHunter2"
  "--key= where the command belongs|2|keys are never taken on the command line|--key=Hunter2"
  "a bad --string-size|2|--string-size takes a whole number from 1 to 1048576; the value given is not one|url-encode --string-size Hunter2"
  "a bad --string-size of call|2|the value given is not one|call --string-size=Hunter2 substr"
  "an unknown export|2|there is no export of the name given|call Hunter2"
  "a key file longer than any key|1|the key file (k-long.txt) is longer than any key: more than 4096 bytes|encrypt --key-file k-long.txt plain.txt"
)
for row in "${text_rows[@]}"; do
  IFS='|' read -r name status message arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are meant to split
  expect "text hidden: $name" "$status" "*" "$message" -- "$tool" $arguments
  lacks "text hidden: $name" Hunter2 HHHH $'\xf0\x9f\x98\x80' U+1F600 $'\xc2\xb2' U+00B2 \
    0xE4 $'\xe4\xb8\xad' U+4E2D
done
if [ "$on_wine" = 0 ]; then
  # Read no further than a key can be: /dev/zero under a 200 MB limit.
  expect "a key file that never ends" 1 "-" "the key file (/dev/zero) is longer than any key" -- \
    bash -c "ulimit -v 200000 && exec '$tool' encrypt --key-file /dev/zero plain.txt"
fi

# --- A key file that is the text's own input is refused ------------------------
# The key would take the text (read as "" and encrypted so) or be the text.
in=plain.txt
expect "a key file beside the text on standard input" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --key-file key.txt
in=plain.txt
expect "the key file is standard input's file" 2 "-" "is the text's own input" -- \
  "$tool" encrypt --key-file plain.txt
expect "the key file is the text's file" 2 "-" "is the text's own input" -- \
  "$tool" decrypt --key-file c.txt c.txt
if [ "$on_wine" = 0 ]; then
  for name in /dev/stdin /dev/fd/0 /proc/self/fd/0; do
    in=plain.txt
    expect "--key-file $name with the text on standard input" 2 "-" "is the text's own input" -- \
      "$tool" encrypt --key-file "$name"
  done
  expect "--key-file /dev/stdin with the text from a pipe" 2 "-" "is the text's own input" -- \
    bash -c "printf secret | '$tool' encrypt --key-file /dev/stdin"
fi

# --- Refused cipher texts ---------------------------------------------------------
# Cipher texts OpenSSL makes of bytes that are no code page 936 text: a
# lead byte before a space, and a NUL.
hex=$(openssl_key key.txt)
printf '\x81 x' | openssl enc -aes-128-ecb -base64 -A -K "$hex" >badgbk.txt
printf 'a\0b' | openssl enc -aes-128-ecb -base64 -A -K "$hex" >badnul.txt
decrypt_refusals=(
  "empty cipher text|the cipher text is empty|"
  "length not a multiple of 4|not a multiple of 4|vU0K9dxgUsvY7RDh0kUIRQ="
  "not Base64|which is not a Base64 character|vU0K9dxg UsvY7RDh0kUIRQ=="
  "= before the end|\"=\" before its end|vU0K9dxgUsvY7RDh0kUIRQ==AAAA"
  "not whole blocks|decodes to 3 bytes, not a whole number of 16-byte blocks|QUJD"
)
for row in "${decrypt_refusals[@]}"; do
  IFS='|' read -r name message text <<<"$row"
  printf '%s' "$text" >c.txt
  expect "decrypt: $name" 1 "-" "$message" -- "$tool" decrypt --key-file key.txt c.txt
done
printf 'wrong\n' >wrong.txt
printf 'vU0K9dxgUsvY7RDh0kUIRQ==\n' >c.txt
printf 'vU0K9dxgUsvY7RDh0kUIRQ==\n\n' >blank.txt
expect "decrypt: a blank line after the cipher text" 1 "-" \
  "the cipher text is followed by a blank line at line 1, column 25" -- \
  "$tool" decrypt --key-file key.txt blank.txt
printf '\n\r\n' >blank.txt
expect "decrypt: only blank lines" 1 "-" "the cipher text is empty: only blank lines" -- \
  "$tool" decrypt --key-file key.txt blank.txt
expect "decrypt: wrong key" 1 "-" "does not end in PKCS#7 padding" -- \
  "$tool" decrypt --key-file wrong.txt c.txt
expect "decrypt: bytes that are not code page 936" 1 "-" \
  "at byte 0, a lead byte is followed by a byte that cannot follow one" -- \
  "$tool" decrypt --key-file key.txt badgbk.txt
lacks "decrypt: bytes that are not code page 936" "81 20" "81" "20 cannot"
expect "decrypt: a NUL in the text" 1 "-" "a NUL byte ends the text there" -- \
  "$tool" decrypt --key-file key.txt badnul.txt
# The plug-in itself answers those without a word, and `call` is the plug-in.
expect "call: the export's own answer to a wrong key" 0 "*" "" -- \
  "$tool" call --key-file wrong.txt AES_ECB_128_Decrypt vU0K9dxgUsvY7RDh0kUIRQ==
expect "call: the export's own answer to a cut text" 0 "" "" -- \
  "$tool" call --key-file key.txt AES_ECB_128_Decrypt vU0K9dxgUsvY7RDh0kUIRQ=

# --- The text commands give what the exports give --------------------------------
texts=('abc' '\xe4\xbd\xa0\xe5\xa5\xbd' 'A\xe4\xb8\xadB' 'a b&c=d/~' '\xe4\xbd\xa0\xe5\xa5\xbd \xe4\xb8\x96\xe7\x95\x8c')
for text in "${texts[@]}"; do
  printf "$text" >t.txt
  for pair in gbk-to-utf8:GbkToUtf8 utf8-to-gbk:Utf8ToGbk url-encode:UrlEncode; do
    "$tool" call "${pair#*:}" "$(cat t.txt)" >want.txt 2>/dev/null
    [ -s want.txt ] && [ "$(cat want.txt)" != "" ] || continue
    expect "${pair%%:*} of [$text] equals ${pair#*:}" 0 "$(cat want.txt)" "*" -- \
      "$tool" "${pair%%:*}" t.txt
  done
done
in=t.txt
expect "url-encode reads standard input" 0 "%c4%e3%ba%c3+%ca%c0%bd%e7" "" -- "$tool" url-encode
printf '\xe4\xbd\xa0\xe5\xa5\xbd' >t.txt
expect "gbk-to-utf8" 0 $'\xe6\xb5\xa3\xe7\x8a\xb2\xe3\x82\xbd' "" -- "$tool" gbk-to-utf8 t.txt
printf '\xe6\xb5\xa3\xe7\x8a\xb2\xe3\x82\xbd' >t.txt
expect "utf8-to-gbk" 0 $'\xe4\xbd\xa0\xe5\xa5\xbd' "" -- "$tool" utf8-to-gbk t.txt

# --- Lossy answers are given, with a warning ----------------------------------------
printf 'x\xc2\xb2' >t.txt # "x" and SUPERSCRIPT TWO, best-fit "2"
for command in url-encode gbk-to-utf8; do
  expect "$command: a best-fit substitute warns" 0 "x2" \
    "vornelix $command: warning: the text has U+00B2" -- "$tool" "$command" t.txt
done
expect "encrypt: a best-fit substitute warns" 0 "*" \
  "vornelix encrypt: warning: the text has a character at line 1, column 2 (byte 1)" -- \
  "$tool" encrypt --key-file key.txt t.txt
printf '\xe4\xb8\xad' >t.txt # a carrier whose GBK bytes (D6 D0) are not UTF-8
expect "utf8-to-gbk of bytes that are not UTF-8 warns" 0 "??" "are not UTF-8 from byte 0" -- \
  "$tool" utf8-to-gbk t.txt
expect "lone surrogate written as U+FFFD" 0 $'\xef\xbf\xbdab' "lone surrogate" -- \
  "$tool" call substr $'\xf0\x9f\x98\x80ab' 1

# --- The installer's cut -----------------------------------------------------------
head -c 752 /dev/zero | tr '\0' x >long.txt
expect "752 bytes encrypt to 1024 characters" 0 "*" "" -- "$tool" encrypt --key-file key.txt long.txt
[ "$(wc -c <out.txt)" = 1025 ] || fail "752 bytes" "not 1024 characters and a newline"
head -c 751 long.txt >fits.txt
expect "751 bytes fit string size 1024" 0 "*" "" -- \
  "$tool" encrypt --key-file key.txt --string-size 1024 fits.txt
[ "$(wc -c <out.txt)" = 1005 ] || fail "751 bytes" "not 1004 characters and a newline"
expect "--string-size that cuts the cipher text is an error" 1 "-" \
  "vornelix encrypt: the cipher text is 1024 characters long; an installer with string size 1024 keeps only the first 1023" -- \
  "$tool" encrypt --key-file key.txt --string-size 1024 long.txt
"$tool" encrypt --key-file key.txt long.txt | head -c 1023 >cutcipher.txt
expect "a cut cipher text no longer decrypts" 1 "-" "not a multiple of 4" -- \
  "$tool" decrypt --key-file key.txt cutcipher.txt
expect "call cuts its arguments at the string size" 0 "abcdefg" "keeps only the first 7" -- \
  "$tool" call --string-size 8 substr abcdefghij 0 0
expect "call leaves surplus arguments, and says so" 0 "2" "1 argument(s) left on the stack" -- \
  "$tool" call FindCharPos hello l 0 extra
expect "call passes negative numbers as arguments" 0 "he" "" -- "$tool" call substr hello -3 2
expect "call with the stack empty" 0 "0" "" -- "$tool" call FindCharPos
expect "call of AES without a key passes the text, and warns" 0 "secret" \
  "vornelix call: warning: no key (neither --key-file FILE nor VORNELIX_KEY)" -- \
  "$tool" call AES_ECB_128_Decrypt secret

# --- Output: -o FILE and --no-newline ------------------------------------------
printf 'line one\r\nline two\n\xe4\xb8\xad' >exact.txt
"$tool" encrypt --key-file key.txt exact.txt >exact.cipher
expect "decrypt --no-newline gives the file back byte for byte" 0 "*" "" -- \
  "$tool" decrypt --no-newline --key-file key.txt exact.cipher
cmp -s out.txt exact.txt || fail "decrypt --no-newline" "not the file byte for byte"
expect "-o FILE: nothing on standard output" 0 "-" "" -- \
  "$tool" decrypt -o result.txt --no-newline --key-file key.txt exact.cipher
cmp -s result.txt exact.txt || fail "-o FILE" "the file is not the result"
expect "--output=FILE: the result and its newline" 0 "-" "" -- \
  "$tool" call --output=result.txt substr hello 1 3
[ "$(cat result.txt; echo .)" = $'ell\n.' ] || fail "--output=FILE" "holds [$(cat result.txt)]"
rm -f result.txt
expect "-o FILE when the command fails: no file" 1 "-" "the key is 17 bytes" -- \
  "$tool" encrypt -o result.txt --key-file k17.txt plain.txt
[ ! -e result.txt ] || fail "-o FILE when the command fails" "a file was written"
expect "-o FILE that cannot be written" 1 "-" "cannot write nodir/result.txt" -- \
  "$tool" call -o nodir/result.txt substr hello

# --- Output files: replaced whole or not at all ------------------------------
# A regular file is written beside itself and renamed into place when
# complete, so a failure or a kill leaves the old file exactly as it was
# and nothing else behind; what is not a regular file is written directly
# and never removed.
printf 'the old result\n' >old.txt
cp old.txt old.copy
no_leftovers() { # NAME FOLDER: no temporary file of the tool's is left
  local left
  left="$(find "$2" -maxdepth 1 -name '.*.vornelix-*')"
  [ -z "$left" ] || fail "$1" "left behind: $left"
}
expect "-o over a file replaces it" 0 "-" "" -- "$tool" url-encode -o old.txt plain.txt
[ "$(cat old.txt)" = "secret" ] || fail "-o over a file replaces it" "holds [$(cat old.txt)]"
no_leftovers "-o over a file replaces it" .
cp old.copy old.txt
expect "-o over a file when the command fails" 1 "-" "the key is 17 bytes" -- \
  "$tool" encrypt -o old.txt --key-file k17.txt plain.txt
same "-o over a file when the command fails" old.txt old.copy
printf 'a b' >in.txt
expect "-o naming the input reads it first" 0 "-" "" -- "$tool" url-encode -o in.txt in.txt
[ "$(cat in.txt)" = "a+b" ] || fail "-o naming the input" "holds [$(cat in.txt)]"
cp key.txt key.copy
expect "-o naming the key file is refused" 2 "-" "the result would replace the key" -- \
  "$tool" encrypt -o key.txt --key-file key.txt plain.txt
same "-o naming the key file is refused" key.txt key.copy
expect "call: -o naming the key file is refused" 2 "-" "the result would replace the key" -- \
  "$tool" call -o key.txt --key-file key.txt AES_ECB_128_Encrypt secret
same "call: -o naming the key file is refused" key.txt key.copy
expect "-o naming a folder" 1 "-" "cannot write $work: Is a directory" -- \
  "$tool" url-encode -o "$work" plain.txt
# Through a symbolic link the link stays and its target gets the result.
printf 'old\n' >target.txt
ln -s target.txt link.txt
expect "-o through a symbolic link" 0 "-" "" -- "$tool" url-encode -o link.txt plain.txt
[ -L link.txt ] && [ "$(readlink link.txt)" = target.txt ] ||
  fail "-o through a symbolic link" "the link was replaced"
[ "$(cat target.txt)" = "secret" ] || fail "-o through a symbolic link" "target holds [$(cat target.txt)]"
no_leftovers "-o through a symbolic link" .
if [ "$on_wine" = 0 ]; then
  ln -s nowhere.txt dangling.txt
  expect "-o through a link to nothing" 1 "-" "a symbolic link to a file that does not exist" -- \
    "$tool" url-encode -o dangling.txt plain.txt
  [ -L dangling.txt ] && [ ! -e nowhere.txt ] || fail "-o through a link to nothing" "link or target touched"
else
  skip "-o through a link to nothing" "wine shows a Unix link to nothing as no file at all"
fi
# A name that reaches a file the process holds open for writing is written
# through that descriptor, never replaced: a log that standard output
# appends to keeps what came before and after. Linux also has names for
# the descriptors themselves.
printf 'a b' >v.txt
descriptor_rows=("log.txt|1")
if [ "$on_wine" = 0 ]; then
  descriptor_rows+=("/dev/stdout|1" "/dev/fd/1|1" "/proc/self/fd/1|1" "/dev/stderr|2" "/dev/fd/7|7")
fi
for row in "${descriptor_rows[@]}"; do
  IFS='|' read -r name fd <<<"$row"
  printf 'before\n' >log.txt
  ln -sf log.txt log-link.txt
  # shellcheck disable=SC2016 # expanded by the child
  tool="$tool" name="$name" fd="$fd" bash -c \
    'eval "{ echo more; \"\$tool\" url-encode -o \"\$name\" v.txt; echo after; } 2>err.txt >>log.txt $fd>>log.txt"'
  status=$?
  if [ "$status" != 0 ] || [ "$(cat log.txt)" != $'before\nmore\na+b\nafter' ] || [ -L log.txt ] ||
    [ "$(readlink log-link.txt)" != log.txt ]; then
    fail "-o $name, descriptor $fd appending to log.txt" "status $status, log [$(cat log.txt)], $(cat err.txt)"
  else
    passed=$((passed + 1))
  fi
done
if [ "$on_wine" = 0 ]; then
  # Not open for writing: refused, and the file behind it is not replaced.
  printf 'a b' >in.txt
  in=in.txt
  expect "-o /dev/stdin, a file open for reading" 1 "-" \
    "cannot write /dev/stdin: it is this process's descriptor 0, which is open for reading only" -- \
    "$tool" url-encode -o /dev/stdin
  [ "$(cat in.txt)" = "a b" ] || fail "-o /dev/stdin" "in.txt holds [$(cat in.txt)]"
  expect "-o a descriptor not open" 1 "-" "descriptor 9, which is not open" -- \
    "$tool" url-encode -o /dev/fd/9 v.txt
fi
# A FIFO gets the result and stays a FIFO.
mkfifo fifo
cat fifo >from-fifo.txt &
expect "-o into a FIFO" 0 "-" "" -- "$tool" url-encode -o fifo plain.txt
wait
[ -p fifo ] || fail "-o into a FIFO" "the FIFO is gone"
[ "$(cat from-fifo.txt)" = secret ] || fail "-o into a FIFO" "the reader got [$(cat from-fifo.txt)]"
if [ "$on_wine" = 1 ]; then
  expect "-o NUL, Windows' null device" 0 "-" "" -- "$tool" url-encode -o NUL plain.txt
  [ ! -e NUL ] && [ ! -e nul ] || fail "-o NUL, Windows' null device" "a file NUL was made"
fi
# A device that is always full (what /dev/full is, made here so that a
# regression removes nothing of the system's): its reason, and it stays.
if mknod full-device c 1 7 2>/dev/null; then
  expect "-o into a full device" 1 "-" "cannot write full-device: No space left on device" -- \
    "$tool" url-encode -o full-device plain.txt
  [ -c full-device ] || fail "-o into a full device" "the device node is gone"
  # A link to standard output, as /dev/stdout is, with standard output
  # full. (Under wine the server opens the file, so /proc/self is not the
  # program's.)
  if [ "$on_wine" = 0 ]; then
    ln -s /proc/self/fd/1 stdout-link
    expect "-o through a link to a full standard output" 1 "-" "No space left on device" -- \
      bash -c "exec '$tool' url-encode -o stdout-link plain.txt >full-device"
    [ -L stdout-link ] && [ -c full-device ] || fail "-o through a link to a full standard output" "link or device gone"
  fi
else
  skip "-o into a full device" "mknod needs root"
fi
# A full disk: the old file, an input named by -o, and nothing left over.
mkdir full
if mount -t tmpfs -o size=64k tmpfs full 2>mount.txt; then
  printf 'the old result\n' >full/old.txt
  head -c 20000 /dev/zero | tr '\0' x >full/in.txt
  cp full/in.txt in.copy
  head -c 60000 /dev/zero | tr '\0' y >full/filler 2>/dev/null
  head -c 100000 /dev/zero | tr '\0' z >big-in.txt
  expect "full disk: -o over a file" 1 "-" "cannot write full/old.txt: No space left on device" -- \
    "$tool" url-encode -o full/old.txt big-in.txt
  same "full disk: -o over a file" full/old.txt old.copy
  expect "full disk: -o naming the input" 1 "-" "No space left on device" -- \
    "$tool" url-encode -o full/in.txt full/in.txt
  same "full disk: -o naming the input" full/in.txt in.copy
  no_leftovers "full disk" full
  umount full
else
  skip "full disk" "cannot mount a tmpfs here ($(head -c 200 mount.txt))"
fi
# Standard output that is a pipe nobody reads any more.
closed_pipe() {
  python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
sys.exit(subprocess.call(sys.argv[1:], stdout=write_end))' "$@"
}
expect "a closed pipe" 1 "-" "cannot write the result: Broken pipe" -- \
  closed_pipe "$tool" url-encode plain.txt
if [ "$on_wine" = 0 ]; then
  # A file-size limit stops the write: reported, the old file kept.
  cp old.copy old.txt
  expect "a file-size limit" 1 "-" "cannot write old.txt: File too large" -- \
    bash -c "ulimit -f 4 && exec '$tool' url-encode -o old.txt big-in.txt"
  same "a file-size limit" old.txt old.copy
  no_leftovers "a file-size limit" .
  # Killed halfway through the write (write() interposed to die there): the
  # old file is untouched; the tool's half-written file, named after it,
  # is all that is left.
  cat >kill.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>
ssize_t write(int fd, const void *data, size_t size) {
  ssize_t (*real)(int, const void *, size_t) =
      (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  if (fd > 2) {
    real(fd, data, size / 2);
    raise(SIGKILL);
  }
  return real(fd, data, size);
}
C
  if cc -shared -fPIC -o kill.so kill.c -ldl 2>/dev/null; then
    # Through python, so that the shell does not announce the kill.
    expect "killed while writing" 137 "-" "" -- python3 -c '
import subprocess, sys
status = subprocess.call(sys.argv[1:])
sys.exit(128 - status if status < 0 else status)' \
      env LD_PRELOAD="$work/kill.so" "$tool" url-encode -o old.txt big-in.txt
    same "killed while writing" old.txt old.copy
    rm -f .old.txt.vornelix-*
  else
    skip "killed while writing" "no C compiler for the interposer"
  fi
  # Permission denied, for a user other than root in a folder of root's:
  # the folder's fault, not the file's, even where the file is writable.
  mkdir locked && chmod 755 locked && cp plain.txt locked/ && chmod o+x "$work"
  printf 'old\n' >locked/open.txt && chmod 666 locked/open.txt
  if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    for name in out.txt open.txt; do
      expect "a folder the user cannot write: $name" 1 "-" "cannot create a file in locked: Permission denied" -- \
        setpriv --reuid=65534 --regid=65534 --clear-groups "$tool" url-encode -o locked/$name locked/plain.txt
    done
    [ "$(cat locked/open.txt)" = old ] || fail "a folder the user cannot write" "open.txt changed"
  else
    skip "a folder the user cannot write" "changing user needs root"
  fi
fi

# Root's own cases: a symbolic link that another user planted in a sticky
# world-writable folder is not followed (as the kernel's protected_symlinks
# rule would have it, whatever its setting), unless it is the caller's or
# the folder owner's; and a replaced file keeps no setuid or setgid bit.
if [ "$on_wine" = 1 ]; then
  skip "-o through another user's link in a sticky folder" "Linux's rule; Windows has no sticky folders"
elif [ "$(id -u)" != 0 ]; then
  skip "-o through another user's link in a sticky folder" "needs root, to plant another user's link"
  skip "-o over a setuid file" "needs root, for a file with setgid in a group of root's"
else
  mkdir -m 1777 sticky
  printf 'root only\n' >victim.txt && chmod 600 victim.txt && cp victim.txt victim.copy
  for owner in 65534 0; do
    ln -sfn "$work/victim.txt" sticky/link
    chown -h "$owner" sticky/link
    if [ "$owner" = 0 ]; then
      expect "-o through the caller's own link in a sticky folder" 0 "-" "" -- \
        "$tool" url-encode -o sticky/link plain.txt
      [ "$(cat victim.txt)" = secret ] || fail "-o through the caller's own link" "holds [$(cat victim.txt)]"
    else
      expect "-o through another user's link in a sticky folder" 1 "-" \
        "cannot write sticky/link: it leads through the symbolic link $work/sticky/link, owned by neither you nor the owner of its folder" -- \
        "$tool" url-encode -o sticky/link plain.txt
      same "-o through another user's link in a sticky folder" victim.txt victim.copy
    fi
  done
  # And where the link is a folder on the way, not the file.
  ln -sfn "$work" sticky/dir && chown -h 65534 sticky/dir
  expect "-o through another user's folder link in a sticky folder" 1 "-" "it leads through the symbolic link" -- \
    "$tool" url-encode -o sticky/dir/victim.txt plain.txt
  printf 'x\n' >setid.txt && chmod 6755 setid.txt
  expect "-o over a setuid file" 0 "-" "" -- "$tool" url-encode -o setid.txt plain.txt
  [ "$(stat -c %a setid.txt)" = 755 ] || fail "-o over a setuid file" "mode $(stat -c %a setid.txt), not 755"
fi

# --- Files as Windows editors save them ---------------------------------------------
# A UTF-8 byte-order mark is dropped from every input; a text's CRLF line
# ends stay (the text is taken as it is), --trim-newline drops one final
# line break, LF or CRLF, as for a key or cipher text file.
printf '\xef\xbb\xbfkey\r\n' >bomkey.txt
printf '\xef\xbb\xbfsecret' >bomplain.txt
expect "key file with a BOM and CRLF" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --key-file bomkey.txt plain.txt
expect "text with a BOM" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --key-file key.txt bomplain.txt
printf '\xef\xbb\xbfvU0K9dxgUsvY7RDh0kUIRQ==\r\n' >bomcipher.txt
expect "cipher text with a BOM and CRLF" 0 "secret" "" -- \
  "$tool" decrypt --key-file key.txt bomcipher.txt
in=bomplain.txt
expect "standard input with a BOM" 0 "secret" "" -- "$tool" url-encode
printf 'secret\r\n' >crlfplain.txt
expect "--trim-newline drops a final CRLF" 0 "vU0K9dxgUsvY7RDh0kUIRQ==" "" -- \
  "$tool" encrypt --trim-newline --key-file key.txt crlfplain.txt
expect "without it the CRLF is part of the text" 0 "secret++" "" -- \
  "$tool" url-encode crlfplain.txt
printf 'a\r\nb\r\n\r\n' >lines.txt
expect "--trim-newline drops one line break only" 0 "a++b++" "" -- \
  "$tool" url-encode --trim-newline lines.txt

# --- Usage errors: exit status 2 ---------------------------------------------------
usage_errors=(
  "no command|Usage: vornelix COMMAND|"
  "unknown command|unknown command|frob"
  "unknown option|unknown option --bogus|url-encode --bogus"
  "a key on the command line|never taken on the command line|encrypt --key secret"
  "a key as --key=|never taken on the command line|decrypt --key=secret"
  "-k|never taken on the command line|encrypt -k secret"
  "two inputs|one INPUT at most|url-encode a b"
  "string size 0|--string-size takes a whole number|url-encode --string-size 0"
  "string size not a number|--string-size takes a whole number|call --string-size 1k substr"
  "no key|no key: give --key-file FILE or set the environment variable VORNELIX_KEY|encrypt"
  "call without an export|no export named|call"
  "call of an unknown export|there is no export of the name given; the exports are GbkToUtf8|call frob"
  "call of an export in the wrong case|the names are case-sensitive: FindCharPos?|call findcharpos"
  "call of AES with a key argument|never from the command line|call AES_ECB_128_Encrypt text key"
  "call with a key for another export|UrlEncode takes no key|call --key-file x UrlEncode a"
  "key and text both on standard input|cannot both come from standard input|encrypt --key-file -"
  "--key-file without a value|--key-file needs a value|encrypt --key-file"
  "-o without a value|-o needs a value|url-encode -o"
  "--trim-newline for decrypt|unknown option --trim-newline|decrypt --trim-newline"
)
# An empty name (an unset variable in -o "$OUT") is no file and no
# standard output.
expect "usage: -o with an empty name" 2 "-" "-o names no file (the name is empty)" -- \
  "$tool" url-encode -o "" plain.txt
expect "usage: --output= with an empty name" 2 "-" "-o names no file" -- \
  "$tool" url-encode --output= plain.txt
# The string size is bounded: a call of a gigabyte-unit string size is
# refused at once instead of taking that much memory.
expect "usage: a string size above the bound" 2 "-" "from 1 to 1048576" -- \
  "$tool" call --string-size 1073741823 substr hello 1 2
expect "the bound itself" 0 "el" "" -- "$tool" call --string-size 1048576 substr hello 1 2
for row in "${usage_errors[@]}"; do
  IFS='|' read -r name message arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are meant to split
  expect "usage: $name" 2 "-" "$message" -- "$tool" $arguments
done

# --- Help and version ------------------------------------------------------------------
# Each command's help lists exactly the common options its parser takes:
# an option given before --help is accepted (the help follows) or refused.
for command in call encrypt decrypt gbk-to-utf8 utf8-to-gbk url-encode; do
  expect "$command --help" 0 "*" "" -- "$tool" "$command" --help
  grep -q "^Usage: vornelix $command " out.txt || fail "$command --help" "no usage line"
  cp out.txt help.txt
  for option in "-o FILE" "--output=FILE" "--no-newline" "--trim-newline"; do
    listed=no name="${option%%[ =]*}"
    grep -qE -- "(^|[ ,])$name([ ,=]|\$)" help.txt && listed=yes
    # shellcheck disable=SC2086 # "-o FILE" is two words
    "$tool" "$command" ${option/FILE/result.txt} --help >/dev/null 2>&1
    taken=$([ $? -eq 0 ] && echo yes || echo no)
    if [ "$listed" != "$taken" ]; then
      fail "$command --help and $option" "listed in the help: $listed; taken by the command: $taken"
    else
      passed=$((passed + 1))
    fi
  done
done
expect "--help" 0 "*" "" -- "$tool" --help
. "$root/tests/support/build_commit.sh"
expect "--version: the version and this tree's commit" 0 "vornelix $(build_text "$root")" "" -- \
  "$tool" --version
expect "a write that fails" 1 "-" "cannot write the result" -- \
  bash -c "'$tool' call substr hello >/dev/full"
for arguments in --help --version "url-encode --help"; do
  expect "$arguments to a full device" 1 "-" "cannot write to standard output: No space left on device" -- \
    bash -c "'$tool' $arguments >/dev/full"
done

# --- 100 MiB in one call, still byte for byte OpenSSL's --------------------------------
python3 -c '
import sys
line = "Hello, \u4e16\u754c! line of a large input, 0123456789\n".encode("utf-8")
data = (line * (100 * 1024 * 1024 // len(line) + 1))[:100 * 1024 * 1024]
sys.stdout.buffer.write(data)' >big.txt
expect "100 MiB encrypt" 0 "*" "" -- "$tool" encrypt --key-file key.txt big.txt
mv out.txt big.cipher
{ iconv -f UTF-8 -t CP936 big.txt | openssl enc -aes-128-ecb -base64 -A -K "$hex"; echo; } >big.openssl
cmp -s big.cipher big.openssl || fail "100 MiB encrypt" "output differs from openssl"
expect "100 MiB decrypt" 0 "*" "" -- "$tool" decrypt --key-file key.txt big.cipher
{ cat big.txt; echo; } | cmp -s - out.txt || fail "100 MiB decrypt" "not the text"
rm -f big.txt big.cipher big.openssl out.txt

echo "command-line tool: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
