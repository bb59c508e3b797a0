; vx-ansi: as it stands
; The header's checked forms, key check, UTF-8 URL encoding and UTF-8 file
; writing on what only bytes have, in an installer built without Unicode:
; text of the ANSI code page that is not ASCII, and bytes that are no text
; of it (81 20 under 936, a stray 81 under UTF-8). Arguments and expected results
; are spelt in hex (${VxBytes}). The UTF-8 expectations are Python's:
; urllib.parse.quote(text, safe="") and text.encode("utf-8").hex().
!include "harness.nsh"
!include "header_cases.nsh"

Var VxA
Var VxB
Var VxE

; ${VxFormBytes} FORM NAME HEX EXPECTED_HEX FLAG
!macro VX_FORM_BYTES FORM NAME HEX EXPECTED FLAG
  StrCpy $VxA ""
  ${VxBytes} $VxA "${HEX}"
  StrCpy $VxE ""
  ${VxBytes} $VxE "${EXPECTED}"
  ${VxForm1} ${FORM} `${NAME}` $VxA $VxE ${FLAG}
!macroend
!define VxFormBytes "!insertmacro VX_FORM_BYTES"

; ${VxForm2Bytes} FORM NAME HEX1 HEX2 EXPECTED_HEX FLAG
!macro VX_FORM2_BYTES FORM NAME HEX1 HEX2 EXPECTED FLAG
  StrCpy $VxA ""
  ${VxBytes} $VxA "${HEX1}"
  StrCpy $VxB ""
  ${VxBytes} $VxB "${HEX2}"
  StrCpy $VxE ""
  ${VxBytes} $VxE "${EXPECTED}"
  ${VxForm2} ${FORM} `${NAME}` $VxA $VxB $VxE ${FLAG}
!macroend
!define VxForm2Bytes "!insertmacro VX_FORM2_BYTES"

; ${VxFileBytes} NAME HEX FILE_HEX FLAG
!macro VX_FILE_BYTES NAME HEX FILE FLAG
  StrCpy $VxA ""
  ${VxBytes} $VxA "${HEX}"
  ${VxFile} `${NAME}` $VxA "${FILE}" ${FLAG}
!macroend
!define VxFileBytes "!insertmacro VX_FILE_BYTES"

; "secret" (736563726574) as hex, for the AES forms.
!define SECRET "736563726574"

Section
!if ${VX_CODEPAGE} == 936
  ; C4 E3 BA C3 is U+4F60 U+597D; its UTF-8 bytes are a carrier here.
  ${VxFormBytes} Vornelix_GbkToUtf8_Checked "gbk checked nihao" "c4e3bac3" "e4bda0e5a5bd" clear
  ${VxFormBytes} Vornelix_GbkToUtf8_Checked "gbk checked zhong" "d6d0" "" raised
  ${VxFormBytes} Vornelix_GbkToUtf8_Checked "gbk checked not text" "8120" "" raised
  ${VxFormBytes} Vornelix_Utf8ToGbk_Checked "utf8 checked nihao carrier" "e4bda0e5a5bd" "c4e3bac3" clear
  ${VxFormBytes} Vornelix_Utf8ToGbk_Checked "utf8 checked not utf-8" "d6d0" "3f3f" raised
  ${VxFormBytes} Vornelix_Utf8ToGbk_Checked "utf8 checked not text" "8120" "" raised
  ${VxFormBytes} Vornelix_UrlEncode_Checked "url checked zhong" "d6d0" "256436256430" clear
  ${VxFormBytes} Vornelix_UrlEncode_Checked "url checked not text" "8120" "" raised
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked chinese" "c4e3bac3a3accac0bde7" "c3dcd4bf313233" "776c4958674c486b367477706f434f496e7978346b513d3d" clear
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked chinese" "776c4958674c486b367477706f434f496e7978346b513d3d" "c3dcd4bf313233" "c4e3bac3a3accac0bde7" clear
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked key not text" "${SECRET}" "8120" "" raised
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Decrypt_Checked "decrypt checked key not text" "7655304b396478675573765937524468306b554952513d3d" "8120" "" raised
  ${VxFormBytes} Vornelix_KeyIsUsable "key of 8 chinese" "c3dcd4bfc3dcd4bfc3dcd4bfc3dcd4bf" "" clear
  ${VxFormBytes} Vornelix_KeyIsUsable "key of 9 chinese" "c3dcd4bfc3dcd4bfc3dcd4bfc3dcd4bfd6d0" "6d6f7265207468616e20313620627974657320696e2047424b" clear
  ${VxFormBytes} Vornelix_KeyIsUsable "key not text" "8120" "612063686172616374657220776974686f757420612047424b20666f726d" clear
  ${VxFormBytes} Vornelix_UrlEncodeUtf8 "utf8 url nihao" "c4e3bac3" "254534254244254130254535254135254244" clear
  ${VxFormBytes} Vornelix_UrlEncodeUtf8 "utf8 url not text" "8120" "" raised
  ${VxFileBytes} "utf8 file nihao" "c4e3bac3" "e4bda0e5a5bd" clear
  ${VxFileBytes} "utf8 file not text" "8120" "" raised
!endif
!if ${VX_CODEPAGE} == 1252
  ; E9 is U+00E9, GBK A8 A6, which 1252 reads back as two characters whose
  ; UTF-8, read as code page 936, is Chinese that 1252 cannot hold.
  ${VxFormBytes} Vornelix_GbkToUtf8_Checked "gbk checked e acute" "e9" "" raised
  ${VxFormBytes} Vornelix_Utf8ToGbk_Checked "utf8 checked e acute" "e9" "3f3f" raised
  ${VxFormBytes} Vornelix_UrlEncode_Checked "url checked e acute" "e9" "256138256136" clear
  ; 81 is U+0081 here, which has no GBK form.
  ${VxFormBytes} Vornelix_UrlEncode_Checked "url checked 81" "81" "" raised
  ${VxFormBytes} Vornelix_KeyIsUsable "key e acute" "e9" "" clear
  ${VxFormBytes} Vornelix_KeyIsUsable "key 81" "6b81" "612063686172616374657220776974686f757420612047424b20666f726d" clear
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked key 81" "${SECRET}" "6b81" "" raised
  ${VxFormBytes} Vornelix_UrlEncodeUtf8 "utf8 url e acute euro 81" "e98081" "254333254139254532253832254143254332253831" clear
  ${VxFileBytes} "utf8 file e acute euro 81" "e98081" "c3a9e282acc281" clear
!endif
!if ${VX_CODEPAGE} == 65001
  ${VxFormBytes} Vornelix_GbkToUtf8_Checked "gbk checked not text" "81" "" raised
  ${VxFormBytes} Vornelix_Utf8ToGbk_Checked "utf8 checked not text" "81" "" raised
  ${VxFormBytes} Vornelix_UrlEncode_Checked "url checked emoji" "f09f9880" "" raised
  ${VxFormBytes} Vornelix_KeyIsUsable "key emoji" "f09f9880" "612063686172616374657220776974686f757420612047424b20666f726d" clear
  ${VxFormBytes} Vornelix_KeyIsUsable "key not text" "81" "612063686172616374657220776974686f757420612047424b20666f726d" clear
  ${VxForm2Bytes} Vornelix_AES_ECB_128_Encrypt_Checked "encrypt checked key emoji" "${SECRET}" "f09f9880" "" raised
  ${VxFormBytes} Vornelix_UrlEncodeUtf8 "utf8 url nihao emoji" "e4bda0e5a5bdf09f9880" "254534254244254130254535254135254244254630253946253938253830" clear
  ${VxFormBytes} Vornelix_UrlEncodeUtf8 "utf8 url not text" "6181" "" raised
  ${VxFileBytes} "utf8 file nihao emoji" "e4bda0e5a5bdf09f9880" "e4bda0e5a5bdf09f9880" clear
  ${VxFileBytes} "utf8 file not text" "6181" "" raised
!endif
SectionEnd
