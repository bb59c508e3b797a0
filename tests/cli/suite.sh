#!/bin/bash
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
trap 'rm -rf "$work"' EXIT
cd "$work"
unset VORNELIX_KEY

passed=0 failed=0
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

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
expect "key without a code page 936 form" 1 "-" 'U+1F600 "' -- \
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
expect "text without a code page 936 form" 1 "-" "U+1F600" -- \
  "$tool" encrypt --key-file key.txt emoji.txt
expect "such a text: what the plug-in does" 1 "-" "the plug-in refuses it with an empty result" -- \
  "$tool" encrypt --key-file key.txt emoji.txt
expect "where that character stands" 1 "-" "line 2, column 3" -- "$tool" url-encode emoji.txt
expect "text that is not UTF-8" 1 "-" "is not UTF-8 at line 1, column 3 (byte 2)" -- \
  "$tool" url-encode cut.txt
expect "text with a NUL" 1 "-" "holds a NUL character at line 1, column 2" -- \
  "$tool" encrypt --key-file key.txt with-nul.txt
expect "unreadable input" 1 "-" "cannot read $work: Is a directory" -- "$tool" url-encode "$work"
expect "GbkToUtf8 refusal names the character" 1 "-" 'U+4E2D "' -- \
  bash -c "printf '\xe4\xb8\xad1' | '$tool' gbk-to-utf8"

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
expect "decrypt: bytes that are not code page 936" 1 "-" "bytes 81 20 are not a code page 936 character" -- \
  "$tool" decrypt --key-file key.txt badgbk.txt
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
expect "best-fit substitute warns" 0 "x2" "vornelix url-encode: warning: the text has" -- \
  "$tool" url-encode t.txt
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
  "call of an unknown export|there is no export findcharpos|call findcharpos"
  "call of AES with a key argument|never from the command line|call AES_ECB_128_Encrypt text key"
  "call with a key for another export|UrlEncode takes no key|call --key-file x UrlEncode a"
  "key and text both on standard input|cannot both come from standard input|encrypt --key-file -"
  "--key-file without a value|--key-file needs a value|encrypt --key-file"
  "-o without a value|-o needs a value|url-encode -o"
  "--trim-newline for decrypt|unknown option --trim-newline|decrypt --trim-newline"
)
for row in "${usage_errors[@]}"; do
  IFS='|' read -r name message arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are meant to split
  expect "usage: $name" 2 "-" "$message" -- "$tool" $arguments
done

# --- Help and version ------------------------------------------------------------------
for command in call encrypt decrypt gbk-to-utf8 utf8-to-gbk url-encode; do
  expect "$command --help" 0 "*" "" -- "$tool" "$command" --help
  grep -q "^Usage: vornelix $command " out.txt || fail "$command --help" "no usage line"
done
expect "--help" 0 "*" "" -- "$tool" --help
version=$(sed -n 's/^project(Vornelix VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
expect "--version" 0 "vornelix $version" "" -- "$tool" --version
expect "a write that fails" 1 "-" "cannot write the result" -- \
  bash -c "'$tool' call substr hello >/dev/full"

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
