; AES_ECB_128_Encrypt and AES_ECB_128_Decrypt in a real installer. The
; expected cipher texts come from `openssl enc -aes-128-ecb -base64 -A` over
; the code page 936 bytes, the key zero-padded to 16 bytes.
!include "harness.nsh"

!define ZHONG "${U+4E2D}"
!define CLEF "${U+1D11E}"
!define SEVEN_ZHONG "${ZHONG}${ZHONG}${ZHONG}${ZHONG}${ZHONG}${ZHONG}${ZHONG}"

Section
  ${VxCall2} AES_ECB_128_Encrypt "encrypt hello" "hello" "key" "XicFC1nIif7p+VMTclm/aw=="
  ${VxCall2} AES_ECB_128_Decrypt "decrypt hello" "XicFC1nIif7p+VMTclm/aw==" "key" "hello"
  ${VxCall2} AES_ECB_128_Encrypt "encrypt empty" "" "key" "xxdTD0HzIHV7SqG/rxHELg=="
  ${VxCall2} AES_ECB_128_Decrypt "decrypt to empty" "xxdTD0HzIHV7SqG/rxHELg==" "key" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt 15 ascii" "AAAAAAAAAAAAAAA" "k" "Srjfn8Bow5MHt1W8wKuUuw=="
  ${VxCall2} AES_ECB_128_Encrypt "encrypt 16 ascii" "AAAAAAAAAAAAAAAA" "k" "Awg/060jTjbI+ygh/cfVcpMvGx6RiVNrk4prZ2ZtQDE="
  ${VxCall2} AES_ECB_128_Encrypt "encrypt Chinese under a Chinese key" "${ZHONG}${U+6587}${U+6D4B}${U+8BD5}" "${U+5BC6}${U+94A5}" "pL5271+hEGhleniRjBpz1A=="
  ${VxCall2} AES_ECB_128_Decrypt "decrypt Chinese under a Chinese key" "pL5271+hEGhleniRjBpz1A==" "${U+5BC6}${U+94A5}" "${ZHONG}${U+6587}${U+6D4B}${U+8BD5}"
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under 16 ascii key bytes" "abc" "0123456789abcdef" "HSWCHD4xHuotTdhjOiXBtQ=="
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under 7 Chinese + 2 ascii" "abc" "${SEVEN_ZHONG}ab" "gWpmlUypUeyDDGhzergtpg=="

  ; Refused keys: more than 16 bytes after conversion.
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under 17 ascii key bytes" "abc" "0123456789abcdefg" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt under 17 ascii key bytes" "HSWCHD4xHuotTdhjOiXBtQ==" "0123456789abcdefg" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under 9 Chinese" "abc" "${SEVEN_ZHONG}${ZHONG}${ZHONG}" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt under 7 Chinese + 3 ascii" "abc" "${SEVEN_ZHONG}abc" ""

  ; An empty or missing key: the data comes back after its trip through
  ; code page 936.
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, empty key" "plain ${ZHONG}" "" "plain ${ZHONG}"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, empty key" "XicFC1nIif7p+VMTclm/aw==" "" "XicFC1nIif7p+VMTclm/aw=="
  ${VxCall2} AES_ECB_128_Encrypt "encrypt outside cp936, empty key" "a${CLEF}" "" ""
  ${VxBare1} AES_ECB_128_Encrypt "encrypt, key missing" "plain" "plain"
  ${VxBare1} AES_ECB_128_Decrypt "decrypt, key missing" "XicFC1nIif7p+VMTclm/aw==" "XicFC1nIif7p+VMTclm/aw=="
  ${VxBare0} AES_ECB_128_Encrypt "encrypt on empty stack" ""
  ${VxBare0} AES_ECB_128_Decrypt "decrypt on empty stack" ""

  ; A key or a text without a code page 936 form is refused, as a key of
  ; more than 16 bytes is: never taken for no key (the text in the clear)
  ; or for the empty text (a cipher text of nothing).
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key outside cp936" "plain" "${CLEF}" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key with an emoji" "plain" "k${U+1F600}" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, key outside cp936" "XicFC1nIif7p+VMTclm/aw==" "k${CLEF}" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt text outside cp936" "a${CLEF}" "key" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt text with an emoji" "a${U+1F600}" "key" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, both outside cp936" "a${CLEF}" "${CLEF}" ""

  ; Texts that are no cipher text.
  ${VxCall2} AES_ECB_128_Decrypt "decrypt 23 characters" "XicFC1nIif7p+VMTclm/aw=" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt empty text" "" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt 5 characters" "abcde" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt with a character outside the alphabet" "XicFC1nIif7p+VMTclm/a!==" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt with = inside" "XicFC1nI=f7p+VMTclm/aw==" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt text outside cp936" "${CLEF}${CLEF}" "key" ""

  ; At the string-size limit: 751 bytes fit (1004 characters), 752 do not.
  ${VxRepeat} $3 "x" 751
  Push "${VX_SENTINEL}"
  Push "k"
  Push $3
  Vornelix::AES_ECB_128_Encrypt
  Pop $6
  StrLen $4 $6
  ${VxExpect} "encrypt 751 bytes gives 1004 characters" $4 "1004"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt 751 bytes back" $6 "k" $3
  Pop $0
  ${VxExpect} "encrypt 751 bytes [node below]" $0 "${VX_SENTINEL}"
  Push "${VX_SENTINEL}"
  Push "k"
  Push "$3x"
  Vornelix::AES_ECB_128_Encrypt
  Pop $6
  StrLen $4 $6
  ${VxExpect} "encrypt 752 bytes is cut to 1023 characters" $4 "1023"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt of the cut text" $6 "k" ""
  Pop $0
  ${VxExpect} "encrypt 752 bytes [node below]" $0 "${VX_SENTINEL}"
SectionEnd
