; vx-ansi: as it stands
; The header's checked forms, key check, UTF-8 URL encoding and UTF-8 file
; writing in a real installer: the error flag exactly on a refusal. The
; cases in ASCII hold for every kind of installer and code page; the
; Unicode installers' cases follow them, the ANSI installers' bytes are in
; ansi/header_bytes.nsi. The UTF-8 expectations are Python's:
; urllib.parse.quote(text, safe="") and text.encode("utf-8").hex().
;
; Cipher texts under the key "key" (zero-padded), from an independent tool:
;   printf '' | openssl enc -aes-128-ecb -K 6b6579(00 x13) | base64
;   printf 'AAAAAAAAAAAAAAA\x10' | openssl enc -aes-128-ecb -K ... -nopad | base64
!include "harness.nsh"
!include "header_cases.nsh"

!define SECRET_K "vU0K9dxgUsvY7RDh0kUIRQ=="
; The cipher text of the empty text: one block of padding alone.
!define EMPTY_K "xxdTD0HzIHV7SqG/rxHELg=="
; One block whose last byte decrypts to 16 and the rest to "A": the export
; drops it all as padding and gives "", but no text encrypts to it.
!define FALSE_EMPTY_K "WgVGTQTdQsH5Uvr6Lj1eYQ=="
!define KEY16 "0123456789abcdef"
!define KEY17 "0123456789abcdefg"

Section
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked empty" "" "" clear
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked ascii" "abc" "abc" clear
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked empty" "" "" clear
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked ascii" "abc" "abc" clear
  ${VxForm1} Vornelix_UrlEncode_Checked "url checked empty" "" "" clear
  ${VxForm1} Vornelix_UrlEncode_Checked "url checked a b" "a b" "a+b" clear

  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked" "secret" "key" "${SECRET_K}" clear
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked empty text" "" "key" "${EMPTY_K}" clear
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked empty key" "secret" "" "secret" raised
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked nothing" "" "" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked 16-byte key" "secret" "${KEY16}" "iNo+4RE7nEnpk338CYGhcw==" clear
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked 17-byte key" "secret" "${KEY17}" "" raised

  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked" "${SECRET_K}" "key" "secret" clear
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked the empty text" "${EMPTY_K}" "key" "" clear
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked padding alone is no text" "${FALSE_EMPTY_K}" "key" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked the empty text, more after" "${EMPTY_K}AAAA" "key" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked no cipher text" "not a cipher text" "key" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked empty cipher text" "" "key" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked empty key" "${SECRET_K}" "" "${SECRET_K}" raised
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked 17-byte key" "${SECRET_K}" "${KEY17}" "" raised

  ${VxForm1} Vornelix_KeyIsUsable "key usable" "key" "" clear
  ${VxForm1} Vornelix_KeyIsUsable "key of 16 bytes" "${KEY16}" "" clear
  ${VxForm1} Vornelix_KeyIsUsable "key empty" "" "empty" clear
  ${VxForm1} Vornelix_KeyIsUsable "key of 17 bytes" "${KEY17}" "more than 16 bytes in GBK" clear

  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url empty" "" "" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url unreserved" "abcXYZ019-._~" "abcXYZ019-._~" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url space" "a b" "a%20b" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url reserved" "!*'()/?=&#+%" "%21%2A%27%28%29%2F%3F%3D%26%23%2B%25" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url controls" "$\t$\r$\n" "%09%0D%0A" clear

  ${VxFile} "utf8 file ascii" "abc" "616263" clear
  ${VxFile} "utf8 file empty" "" "" clear
  ${VxFile} "utf8 file line" "a=1$\r$\n" "613d310d0a" clear

  ; The same variable for the result and the argument.
  StrCpy $R0 "not a cipher text"
  ${Vornelix_AES_ECB_128_Decrypt_Checked} $R0 $R0 "key"
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  ${VxExpect} "decrypt checked into its argument" "$R0 [$1]" " [raised]"
  StrCpy $R1 "a b"
  ${Vornelix_UrlEncodeUtf8} $R1 $R1
  ${VxExpect} "utf8 url into its argument" $R1 "a%20b"
  StrCpy $R2 ""
  ${Vornelix_KeyIsUsable} $R2 $R2
  ${VxExpect} "key check into its argument" $R2 "empty"

  ; A write to no file, and one to a file opened for reading.
  !insertmacro VX_BEFORE
  ${Vornelix_FileWriteUtf8} "0" "abc"
  !insertmacro VX_AFTER
  !insertmacro VX_KEPT "utf8 file no handle"
  ${VxExpect} "utf8 file no handle" $1 "raised"
  FileOpen $8 "$EXEDIR\utf8.txt" r
  !insertmacro VX_BEFORE
  ${Vornelix_FileWriteUtf8} $8 "abc"
  !insertmacro VX_AFTER
  FileClose $8
  ${VxExpect} "utf8 file read-only handle" $1 "raised"

  ; 1,000 characters, neither cut nor changed.
  ${VxRepeat} $4 "a-b_c.d~e" 111
  StrCpy $4 "$4z"
  ${Vornelix_UrlEncodeUtf8} $0 $4
  StrLen $5 $0
  StrCmpS $0 $4 0 +2
    StrCpy $5 "$5 same"
  ${VxExpect} "utf8 url 1000 characters" $5 "1000 same"

!if "${VX_TARGET}" != "x86-ansi"
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked outside the BMP" "a${U+1D11E}" "" raised
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked outside the BMP" "${U+1F600}" "" raised
  ${VxForm1} Vornelix_UrlEncode_Checked "url checked zhong" "${U+4E2D}" "%d6%d0" clear
  ${VxForm1} Vornelix_UrlEncode_Checked "url checked emoji" "smile ${U+1F600}" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked emoji text" "smile ${U+1F600}" "key" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked emoji key" "secret" "${U+5BC6}${U+94A5}${U+1F600}" "" raised
  ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked chinese" "${U+4F60}${U+597D}${U+FF0C}${U+4E16}${U+754C}" "${U+5BC6}${U+94A5}123" "wlIXgLHk6twpoCOInyx4kQ==" clear
  ${VxForm2} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked chinese" "wlIXgLHk6twpoCOInyx4kQ==" "${U+5BC6}${U+94A5}123" "${U+4F60}${U+597D}${U+FF0C}${U+4E16}${U+754C}" clear

  ; Eight Chinese characters are 16 bytes, nine 18.
  ${VxForm1} Vornelix_KeyIsUsable "key of 8 chinese" "${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}" "" clear
  ${VxForm1} Vornelix_KeyIsUsable "key of 9 chinese" "${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}${U+5BC6}${U+94A5}${U+4E2D}" "more than 16 bytes in GBK" clear
  ${VxForm1} Vornelix_KeyIsUsable "key with emoji" "${U+5BC6}${U+94A5}${U+1F600}" "a character without a GBK form" clear
  ${VxForm1} Vornelix_KeyIsUsable "key with hangul, too long" "${KEY17}${U+D55C}" "a character without a GBK form" clear

  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url nihao" "${U+4F60}${U+597D}" "%E4%BD%A0%E5%A5%BD" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url xia yi bu" "${U+4E0B}${U+4E00}${U+6B65}" "%E4%B8%8B%E4%B8%80%E6%AD%A5" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url emoji" "smile ${U+1F600}" "smile%20%F0%9F%98%80" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url hangul" "${U+D55C}${U+AD6D}${U+C5B4}" "%ED%95%9C%EA%B5%AD%EC%96%B4" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url lengths" "${U+0080}${U+07FF}${U+0800}${U+FFFD}${U+10FFFF}" "%C2%80%DF%BF%E0%A0%80%EF%BF%BD%F4%8F%BF%BF" clear
  ; makensis writes a lone surrogate of the script as U+FFFD: these are
  ; made at run time.
  IntFmt $R5 "%c" 0xD83D
  IntFmt $R6 "%c" 0xDE00
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url lone high" "a$R5" "" raised
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url lone low" "$R6b" "" raised
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url pair made at run time" "$R5$R6" "%F0%9F%98%80" clear
  ${VxForm1} Vornelix_UrlEncodeUtf8 "utf8 url pair reversed" "$R6$R5" "" raised
  ${VxForm1} Vornelix_UrlEncode_Checked "url checked lone surrogate" "a$R5" "" raised
  ${VxForm1} Vornelix_KeyIsUsable "key with a lone surrogate" "k$R6" "a character without a GBK form" clear

  ${VxFile} "utf8 file nihao emoji" "${U+4F60}${U+597D}${U+1F600}" "e4bda0e5a5bdf09f9880" clear
  ${VxFile} "utf8 file hangul e acute" "${U+D55C} ${U+00E9}$\r$\n" "ed959c20c3a90d0a" clear
  ${VxFile} "utf8 file lone surrogate" "a$R5b" "" raised

  ; 996 units of mixed text: all 1,992 bytes reach the file.
  ${VxRepeat} $4 "${U+4F60}${U+597D}a${U+1F600}b" 166
  FileOpen $8 "$EXEDIR\long.txt" w
  ${Vornelix_FileWriteUtf8} $8 $4
  FileSeek $8 0 END $5
  FileClose $8
  ${VxExpect} "utf8 file 996 units" $5 "1992"
!endif

!if ${VX_CODEPAGE} == 936
!if "${VX_TARGET}" != "x86-ansi"
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked nihao" "${U+4F60}${U+597D}" "${U+6D63}${U+72B2}${U+30BD}" clear
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked zhong" "${U+4E2D}" "" raised
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked xia yi bu" "${U+4E0B}${U+4E00}${U+6B65}" "" raised
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked nihao carrier" "${U+6D63}${U+72B2}${U+30BD}" "${U+4F60}${U+597D}" clear
  ; D6 D0 is no UTF-8: two U+FFFD, written as "?".
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked not utf-8" "${U+4E2D}" "??" raised
  ; C2 B2 is the UTF-8 of U+00B2, which code page 936 holds only as "2".
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked best fit" "${U+864F}" "2" raised
!endif
!endif
!if ${VX_CODEPAGE} == 1252
!if "${VX_TARGET}" != "x86-ansi"
  ${VxForm1} Vornelix_GbkToUtf8_Checked "gbk checked zhong (1252)" "${U+4E2D}" "${U+8130}${U+8128}" clear
  ; The UTF-8 of U+4F60 U+597D reaches 1252 as "??".
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked nihao carrier (1252)" "${U+6D63}${U+72B2}${U+30BD}" "??" raised
  ${VxForm1} Vornelix_Utf8ToGbk_Checked "utf8 checked back (1252)" "${U+811B}${U+832B}${U+6F5E}${U+8119}" "${U+4F60}${U+597D}" clear
!endif
!endif
SectionEnd
