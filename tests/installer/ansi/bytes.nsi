; vx-ansi: as it stands
; What only bytes have, in an installer built without Unicode: a needle that
; matches the second byte of a two-byte character, substr and the searches
; against StrCpy's own byte offsets, a two-byte character (936) or a UTF-8
; one (65001) cut by the string size, and results that the ANSI code page
; cannot hold. Bytes are spelt in
; hex (${VxBytes}), since makensis would convert non-ASCII script text
; through its own code page.
;
; Cipher texts from an independent tool, the key "k" zero-padded:
;   printf '\xd6\xd0' | openssl enc -aes-128-ecb -K 6b(00 x15) | base64
!include "harness.nsh"

!define ZHONG_K "BRJeoFhCcOrYyexvJvVNOA=="  ; the bytes D6 D0 (U+4E2D in 936)
!define A_MACRON_K "fo3ld50u+dRRAmck58Ggqw==" ; the bytes A8 A1 (U+0101 in 936)
; "x" and 375 times D6 D0 (751 bytes), by the same command with that text.
!define LONG_ZHONG_K "sAD8PFiHXsabcHpEFOcjD/V6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRPV6PmyiTHpJ4j3s9lbLj0T1ej5sokx6SeI97PZWy49E9Xo+bKJMekniPez2VsuPRBJIrgJBVvP++czzaFKOBBY="

Section
  ; A path with U+4E57 (81 5C), whose second byte is "\": C:\<81 5C>\a
  StrCpy $3 ""
  ${VxBytes} $3 "433a5c815c5c61"
  ; A string of one byte: the second byte of U+4E2D (D6 D0) alone.
  StrCpy $4 ""
  ${VxBytes} $4 "d0"
  StrCpy $5 ""
  ${VxBytes} $5 "d6d041"
!if ${VX_CODEPAGE} == 936
  ${VxCall3} FindCharPos "\ after a character ending in 5C" $3 "\" "3" "5"
  ${VxCall3} rFindCharPos "\ backwards, not in the character" $3 "\" "4" "2"
  ${VxCall3} rFindCharPos "last \" $3 "\" "" "5"
  ${VxCall3} FindCharPos "a second byte alone is no match" $5 $4 "" "-1"
!else
  ; 1252 has no two-byte characters, and under 65001 none of these bytes
  ; begins a UTF-8 sequence that the next byte continues: every byte is one.
  ${VxCall3} FindCharPos "\ after 81 (one byte)" $3 "\" "3" "4"
  ${VxCall3} rFindCharPos "\ backwards (one byte)" $3 "\" "4" "4"
  ${VxCall3} FindCharPos "D0 is a character (one byte)" $5 $4 "" "1"
!endif

  ; The index of the last "\" is a StrCpy offset: the rest is "\a".
  Push "${VX_SENTINEL}"
  Push ""
  Push "\"
  Push $3
  Vornelix::rFindCharPos
  Pop $0
  StrCpy $6 $3 "" $0
  ${VxExpect} "rfind index as a StrCpy offset" $6 "\a"
  Pop $0
  ${VxExpect} "rfind index as a StrCpy offset [node below]" $0 "${VX_SENTINEL}"

  ; substr cuts where StrCpy cuts, characters or not: bytes 1 and 2 of
  ; D6 D0 CE C4 are the end of one character and the start of the next.
  StrCpy $6 ""
  ${VxBytes} $6 "d6d0cec4"
  StrCpy $7 $6 2 1
  ${VxCall3} substr "substr 1 2 as StrCpy" $6 "1" "2" $7
  StrCpy $8 ""
  ${VxBytes} $8 "d0ce"
  ${VxCall3} substr "substr 1 2: D0 CE" $6 "1" "2" $8
  StrCpy $7 $6 "" -1
  ${VxCall3} substr "substr 3 to the end as StrCpy" $6 "3" "" $7

!if ${VX_CODEPAGE} == 936
  ; A two-byte character cut by the string size: "x" and 255 times
  ; "A" U+4E2D "B" is 1021 bytes; its UTF-8 bytes, 1276 of them, read in
  ; 936 as "x" and 255 times 41 | E4 B8 | AD 42, so byte 1022 opens a
  ; character that the cut to 1023 bytes would split, and it goes whole:
  ; 1022 bytes are pushed.
  StrCpy $6 ""
  ${VxBytes} $6 "41d6d042"
  ${VxRepeat} $7 $6 255
  StrCpy $7 "x$7"
  StrCpy $6 ""
  ${VxBytes} $6 "41e4b8ad42"
  ${VxRepeat} $8 $6 204
  StrCpy $8 "x$8A"
  ${VxCall1} GbkToUtf8 "UTF-8 bytes cut before a two-byte character" $7 $8
  StrLen $6 $8
  ${VxExpect} "the cut keeps 1022 bytes" $6 "1022"

  ; Results the code page can hold: the bytes as the script holds them.
  StrCpy $6 ""
  ${VxBytes} $6 "d6d0"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+4E2D" "${ZHONG_K}" "k" $6
  ${VxCall2} AES_ECB_128_Encrypt "encrypt U+4E2D" $6 "k" "${ZHONG_K}"
  StrCpy $6 ""
  ${VxBytes} $6 "a8a1"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+0101" "${A_MACRON_K}" "k" $6
!endif
!if ${VX_CODEPAGE} == 1252
  ; Results 1252 cannot hold: U+4E2D has no form there, U+0101 only the
  ; best-fit "a". Both are "", never "?" or "a".
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+4E2D (1252): none" "${ZHONG_K}" "k" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+0101 (1252): best fit only" "${A_MACRON_K}" "k" ""
  ; The bytes D6 D0 are two characters in 1252, U+00D6 U+00D0, which have
  ; no GBK form to encode.
  StrCpy $6 ""
  ${VxBytes} $6 "d6d0"
  ${VxCall1} UrlEncode "D6 D0 in 1252: no GBK form" $6 ""
!endif
!if ${VX_CODEPAGE} == 65001
  ; A UTF-8 character cut by the string size goes whole: "x" and 375 times
  ; U+4E2D decrypt to 1126 bytes of UTF-8, and the cut to 1023 would keep
  ; two bytes of the 341st character; 1021 bytes are pushed, ending in a
  ; whole E4 B8 AD.
  Push "${VX_SENTINEL}"
  Push "k"
  Push "${LONG_ZHONG_K}"
  Vornelix::AES_ECB_128_Decrypt
  Pop $6
  Pop $0
  ${VxExpect} "decrypt to 1126 bytes of UTF-8 [node below]" $0 "${VX_SENTINEL}"
  StrLen $7 $6
  ${VxExpect} "the cut keeps 1021 bytes" $7 "1021"
  StrCpy $7 $6 "" -3
  StrCpy $8 ""
  ${VxBytes} $8 "e4b8ad"
  ${VxExpect} "the cut ends in a whole character" $7 $8

  ; Results in UTF-8; the bytes D6 D0 are no UTF-8, so no text at all.
  StrCpy $6 ""
  ${VxBytes} $6 "e4b8ad"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+4E2D (65001)" "${ZHONG_K}" "k" $6
  ${VxCall2} AES_ECB_128_Encrypt "encrypt U+4E2D (65001)" $6 "k" "${ZHONG_K}"
  StrCpy $6 ""
  ${VxBytes} $6 "c481"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to U+0101 (65001)" "${A_MACRON_K}" "k" $6
  StrCpy $6 ""
  ${VxBytes} $6 "d6d0"
  ${VxCall1} UrlEncode "D6 D0 in 65001: not text" $6 ""
!endif
SectionEnd
