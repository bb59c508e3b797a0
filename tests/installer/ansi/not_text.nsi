; vx-ansi: as it stands
; Bytes that are not text of the ANSI code page, and texts and keys that
; have no GBK form, in an installer built without Unicode. Under 936 the
; bytes 81 20 are a lead byte before a byte that cannot follow it; under
; 65001 the byte 81 continues no UTF-8 sequence; under 1252 it is U+0081,
; a character without a GBK form. Either way the text exports give "" and
; a key of such bytes is refused: never read with a "?" that swallows the
; next byte, never taken for no key. The searches and substr keep working
; on the bytes.
;
; Cipher texts from an independent tool, the key zero-padded to 16 bytes:
;   printf hello | openssl enc -aes-128-ecb -K 61623f(00 x13) | base64
!include "harness.nsh"

!define HELLO_KEY "XicFC1nIif7p+VMTclm/aw=="  ; "hello" under "key"
!define HELLO_ABQ "ZTBwdZuJXoZSk+PrCVRuOg=="  ; "hello" under "ab?"
!define QUESTION_KEY "nWgkHddEHXCsuBg108PqoQ==" ; "?" under "key"

Section
  StrCpy $3 ""
  ${VxBytes} $3 "812078"
  StrCpy $4 "ab"
  ${VxBytes} $4 "81"
  StrCpy $5 ""
  ${VxBytes} $5 "8120"

  ${VxCall1} UrlEncode "UrlEncode of 81 20 78" $3 ""
  ${VxCall1} GbkToUtf8 "GbkToUtf8 of 81 20 78" $3 ""
  ${VxCall1} Utf8ToGbk "Utf8ToGbk of 81 20 78" $3 ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under the key ab 81: refused" "hello" $4 ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under the key ab?" "hello" "ab?" "${HELLO_ABQ}"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt under the key ab 81: refused" "${HELLO_KEY}" $4 ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt 81 20: refused" $5 "key" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt ?" "?" "key" "${QUESTION_KEY}"

  ; The bytes themselves.
  ${VxCall3} FindCharPos "find x in 81 20 78" $3 "x" "" "2"
  ${VxCall3} rFindCharPos "rfind x in 81 20 78" $3 "x" "" "2"
  StrCpy $6 $3 "" 1
  ${VxCall3} substr "substr 1 of 81 20 78 as StrCpy" $3 "1" "" $6
!if ${VX_CODEPAGE} == 936
  ${VxCall3} FindCharPos "the space is the second byte of 81 20" $3 " " "" "-1"
!else
  ${VxCall3} FindCharPos "the space is a character of its own" $3 " " "" "1"
!endif

!if ${VX_CODEPAGE} == 65001
  ; "a", U+4E2D (E4 B8 AD), "b": matches only at character starts.
  StrCpy $6 ""
  ${VxBytes} $6 "61e4b8ad62"
  StrCpy $7 ""
  ${VxBytes} $7 "b8ad"
  StrCpy $8 ""
  ${VxBytes} $8 "ad"
  StrCpy $9 ""
  ${VxBytes} $9 "e4b8ad"
  ${VxCall3} FindCharPos "the inside of a UTF-8 character is no match" $6 $7 "" "-1"
  ${VxCall3} rFindCharPos "its last byte is no match" $6 $8 "" "-1"
  ${VxCall3} FindCharPos "the whole character" $6 $9 "" "1"
  ${VxCall3} FindCharPos "empty from inside the character" $6 "" "2" "4"
  ${VxCall3} rFindCharPos "empty backwards from inside it" $6 "" "3" "1"
  StrCpy $7 $6 1 2
  ${VxCall3} substr "substr cuts bytes as StrCpy" $6 "2" "1" $7
  ${VxCall1} UrlEncode "UrlEncode of UTF-8 text" $6 "a%d6%d0b"

  ; An emoji is text in UTF-8 but has no GBK form: refused as key or text.
  StrCpy $6 "k"
  ${VxBytes} $6 "f09f9880"
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under a key with an emoji" "hello" $6 ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt under a key with an emoji" "${HELLO_KEY}" $6 ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt a text with an emoji" $6 "key" ""
  ${VxCall1} UrlEncode "UrlEncode of an emoji" $6 ""
!endif
SectionEnd
