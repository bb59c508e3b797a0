; Bad input through a real installer: every export with an empty stack and
; with only some of its arguments, texts of the full string size (1024
; units, so 1023 of text), lone surrogates, characters outside code page
; 936, numbers that overflow or do not parse, and cipher texts cut short or
; holding characters outside the Base64 alphabet. Every case asserts its
; result, the node below it and the error flag, under both code pages: no
; case here depends on the machine's ANSI code page.
;
; Cipher texts come from an independent tool, e.g. for "hello" under "key":
;   printf hello | openssl enc -aes-128-ecb -K 6b6579000000000000000000000000 | base64
!include "harness.nsh"

; Like ${VxCall2}, but keeps the result in VAR for a later step.
!macro BAD_CALL2_KEEP VAR EXPORT NAME A1 A2
  Push "${VX_SENTINEL}"
  Push `${A2}`
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  Pop ${VAR}
  Pop $2
  ${VxExpect} `${NAME} [node below]` $2 "${VX_SENTINEL}"
  ${VxExpect} `${NAME} [error flag]` $1 "clear"
!macroend
!define BadCall2Keep "!insertmacro BAD_CALL2_KEEP"

!define HELLO_KEY "XicFC1nIif7p+VMTclm/aw=="     ; "hello" under "key"
!define EMPTY_K "ky8bHpGJU2uTimtnZm1AMQ=="       ; "" under "k"
; The first 22 characters of the cipher text of "0123456789abcdefXYZ" under
; "key": 16 whole bytes, the first block, once the text ends after them.
!define BLOCK1_KEY "QIxW3MQ6jsLuEbNrKm2oPl"

Section
  ; --- An empty stack: missing strings are "", missing numbers 0.
  ${VxBare0} GbkToUtf8 "GbkToUtf8, empty stack" ""
  ${VxBare0} Utf8ToGbk "Utf8ToGbk, empty stack" ""
  ${VxBare0} UrlEncode "UrlEncode, empty stack" ""
  ${VxBare0} AES_ECB_128_Encrypt "encrypt, empty stack" ""
  ${VxBare0} AES_ECB_128_Decrypt "decrypt, empty stack" ""
  ${VxBare0} FindCharPos "find, empty stack" "0"
  ${VxBare0} rFindCharPos "rfind, empty stack" "0"
  ${VxBare0} substr "substr, empty stack" ""

  ; --- Only some of the arguments.
  ${VxBare1} AES_ECB_128_Encrypt "encrypt, no key: the text back" "abc" "abc"
  ${VxBare1} AES_ECB_128_Decrypt "decrypt, no key: the text back" "${HELLO_KEY}" "${HELLO_KEY}"
  ${VxBare1} FindCharPos "find, haystack only" "hello" "0"
  ${VxBare1} rFindCharPos "rfind, haystack only" "hello" "5"
  ${VxBare2} rFindCharPos "rfind, no start" "abab" "ab" "2"
  ${VxBare1} substr "substr, text only" "hello" "hello"
  ${VxBare2} substr "substr, no length" "hello" "2" "llo"

  ; --- Texts of the full string size.
  ${VxRepeat} $4 "a" 1023
  ${VxCall1} UrlEncode "UrlEncode of 1023 letters" $4 $4
  ${VxCall1} GbkToUtf8 "GbkToUtf8 of 1023 letters" $4 $4
  ${VxCall1} Utf8ToGbk "Utf8ToGbk of 1023 letters" $4 $4
  ${VxCall2} AES_ECB_128_Encrypt "encrypt 1023 letters, empty key" $4 "" $4
  ${VxCall2} AES_ECB_128_Decrypt "decrypt 1023 characters: not a multiple of 4" $4 "key" ""
  ${VxRepeat} $5 " " 1023
  ${VxRepeat} $6 "+" 1023
  ${VxCall1} UrlEncode "UrlEncode of 1023 blanks" $5 $6
  ; 1023 triples do not fit: the result is cut to 1023 units.
  ${VxRepeat} $5 "~" 1023
  ${VxRepeat} $6 "%7e" 341
  ${VxCall1} UrlEncode "UrlEncode of 1023 tildes, cut" $5 $6
  ; Two triples per character; the cut falls inside a character.
  ${VxRepeat} $5 "${U+4E2D}" 342
  ${VxRepeat} $6 "%d6%d0" 170
  StrCpy $6 "$6%d6"
  ${VxCall1} UrlEncode "UrlEncode of 342 Chinese characters, cut" $5 $6
  ; 751 bytes give 1004 characters of cipher text, which decrypt back.
  ${VxRepeat} $5 "a" 751
  ${BadCall2Keep} $7 AES_ECB_128_Encrypt "encrypt 751 letters" $5 "key"
  StrLen $8 $7
  ${VxExpect} "encrypt 751 letters [length]" $8 "1004"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt 751 letters" $7 "key" $5
  ; 752 bytes give 1024 characters: cut to 1023, no longer a cipher text.
  ${VxRepeat} $5 "a" 752
  ${BadCall2Keep} $7 AES_ECB_128_Encrypt "encrypt 752 letters" $5 "key"
  StrLen $8 $7
  ${VxExpect} "encrypt 752 letters [length, cut]" $8 "1023"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt the cut cipher text" $7 "key" ""
  ${BadCall2Keep} $7 AES_ECB_128_Encrypt "encrypt 1023 letters" $4 "key"
  StrLen $8 $7
  ${VxExpect} "encrypt 1023 letters [length, cut]" $8 "1023"

  ; --- Lone surrogates: no code page 936 form; the searches take units.
  IntFmt $5 "%c" 0xD800
  IntFmt $6 "%c" 0xDE00
  ${VxCall1} GbkToUtf8 "GbkToUtf8, lone high surrogate" "a$5b" ""
  ${VxCall1} Utf8ToGbk "Utf8ToGbk, lone high surrogate" "a$5b" ""
  ${VxCall1} UrlEncode "UrlEncode, lone low surrogate" "a$6" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt a lone surrogate: refused" "a$5" "k" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt the empty text: a cipher text of nothing" "" "k" "${EMPTY_K}"
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, lone surrogate key: refused" "abc" "$5" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt a lone surrogate, empty key" "a$5" "" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt a lone surrogate" "Zm9$5" "k" ""
  ${VxCall3} FindCharPos "find after a lone surrogate" "a$5b" "b" "" "2"
  ${VxCall3} FindCharPos "find a lone surrogate" "a$5b" "$5" "" "1"
  ${VxCall3} substr "substr splits a pair" "${U+1F600}x" "1" "1" "$6"
  ${VxCall3} rFindCharPos "rfind a low surrogate in a pair" "${U+1F600}${U+1F600}" "$6" "" "3"

  ; --- Characters outside code page 936 (a Hangul syllable, an emoji).
  ${VxCall1} GbkToUtf8 "GbkToUtf8, Hangul" "a${U+AC00}" ""
  ${VxCall1} Utf8ToGbk "Utf8ToGbk, Hangul" "a${U+AC00}" ""
  ${VxCall1} UrlEncode "UrlEncode, Hangul" "${U+AC00}" ""
  ${VxCall1} UrlEncode "UrlEncode, emoji" "x${U+1F600}" ""
  ${VxCall1} UrlEncode "UrlEncode, euro sign (one byte in code page 936)" "${U+20AC}" "%80"
  ${VxCall2} AES_ECB_128_Encrypt "encrypt Hangul: refused" "x${U+AC00}" "k" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, Hangul key: refused" "abc" "${U+AC00}" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt Hangul, empty key" "${U+AC00}" "" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt Hangul" "${U+AC00}${U+AC00}" "k" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, Hangul key: refused" "${HELLO_KEY}" "${U+AC00}" ""
  ${VxCall2} AES_ECB_128_Encrypt "encrypt the euro sign" "${U+20AC}" "k" "XDe0HgZ5novFKytwqBlHYw=="
  ${VxCall2} AES_ECB_128_Decrypt "decrypt the euro sign" "XDe0HgZ5novFKytwqBlHYw==" "k" "${U+20AC}"

  ; --- Keys by their code page 936 bytes: 16 fit, 17 do not.
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key of 17 letters" "abc" "0123456789abcdefg" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, key of 17 letters" "${HELLO_KEY}" "0123456789abcdefg" ""
  ${VxRepeat} $5 "${U+4E2D}" 8
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key of 8 Chinese characters" "abc" $5 "7p4Lamb3Falgr4cXV88PDQ=="
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key of 9 Chinese characters" "abc" "$5${U+4E2D}" ""
  ${VxRepeat} $5 "${U+4E2D}" 7
  ${VxCall2} AES_ECB_128_Encrypt "encrypt, key of 7 Chinese characters and 2 letters" "abc" "$5ab" "gWpmlUypUeyDDGhzergtpg=="
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, key of 7 Chinese characters and 3 letters" "gWpmlUypUeyDDGhzergtpg==" "$5abc" ""

  ; --- Numbers that overflow (32-bit wrap-around) or do not parse (0).
  ${VxCall3} FindCharPos "start 2^32 + 2 wraps to 2" "hello" "l" "4294967298" "2"
  ${VxCall3} FindCharPos "start 2^31 wraps negative" "hello" "l" "2147483648" "-1"
  ${VxCall3} FindCharPos "hex start 0x100000002 wraps to 2" "hello" "l" "0x100000002" "2"
  ${VxCall3} FindCharPos "start of letters reads 0" "hello" "l" "abc" "2"
  ${VxCall3} FindCharPos "start 08 is decimal 8" "abcdefghijh" "h" "08" "10"
  ${VxCall3} FindCharPos "start 010 is octal 8" "abcdefghijh" "h" "010" "10"
  ${VxCall3} FindCharPos "start 079 stops at the 9" "abcdefghijh" "h" "079" "7"
  ${VxCall3} rFindCharPos "rfind start 2^31: negative, from the end" "hello" "l" "2147483648" "3"
  ${VxCall3} rFindCharPos "rfind start 2^32 + 1 wraps to 1" "hello" "l" "4294967297" "-1"
  ${VxCall3} substr "substr start after a blank reads 0" "hello" " 1" "2" "he"
  ${VxCall3} substr "substr start +1 reads 0" "hello" "+1" "2" "he"
  ${VxCall3} substr "substr start 1x reads 1" "hello" "1x" "2" "el"
  ${VxCall3} substr "substr start -0x10 reads 0" "hello" "-0x10" "2" "he"
  ${VxCall3} substr "substr length 2^32 - 1 wraps to -1: the rest" "hello" "1" "4294967295" "ello"
  ; Only the first 127 units of a number count: 127 zeros, then a 3.
  ${VxRepeat} $5 "0" 127
  ${VxCall3} substr "substr start read from 127 units" "hello" "$53" "2" "he"
  ${VxRepeat} $5 "0" 126
  ${VxCall3} substr "substr start of 127 units" "hello" "$53" "2" "lo"

  ; --- Cipher texts cut short or with characters outside the alphabet.
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, 23 characters" "XicFC1nIif7p+VMTclm/aw=" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, 20 characters: 15 bytes" "XicFC1nIif7p+VMTclm/" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, a minus inside" "XicFC1nIif7p-VMTclm/aw==" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, a blank inside" "XicFC1nIif7p VMTclm/aw==" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, an early =" "XicF=1nIif7p+VMTclm/aw==" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, Base64 of 3 bytes" "Zm9v" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, more groups after the =" "${HELLO_KEY}XicF" "key" "hello"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, cut to the first block" "${BLOCK1_KEY}==" "key" "0123456789abcdef"
  ; A Chinese character is two bytes: it ends the text on a multiple of 4.
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, first block then a Chinese character" "${BLOCK1_KEY}${U+4E2D}" "key" "0123456789abcdef"
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, 25 bytes with a Chinese character" "${BLOCK1_KEY}${U+4E2D}a" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, 6 bytes with a Chinese character" "Zm9v${U+4E2D}" "key" ""
  ${VxCall2} AES_ECB_128_Decrypt "decrypt, a text that begins with =" "=Zm9vZm9vZm9vZm9vZm9vZm9" "key" ""
SectionEnd
