; GbkToUtf8, Utf8ToGbk, UrlEncode and UrlEncodeUtf8 in a real installer. The
; re-encoding goes through the machine's ANSI code page, so some answers
; depend on it.
!include "harness.nsh"

!define ZHONG "${U+4E2D}"
!define NIHAO "${U+4F60}${U+597D}"
!define NIHAO_CARRIER "${U+6D63}${U+72B2}${U+30BD}"
!define CLEF "${U+1D11E}"

Section
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 empty" "" ""
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 ascii" "abc" "abc"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 outside the BMP" "a${CLEF}" ""
  ${VxCall1} Utf8ToGbk "utf8-to-gbk empty" "" ""
  ${VxCall1} Utf8ToGbk "utf8-to-gbk ascii" "abc" "abc"
  ${VxBare0} GbkToUtf8 "gbk-to-utf8 on empty stack" ""
  ${VxBare0} Utf8ToGbk "utf8-to-gbk on empty stack" ""

!if ${VX_CODEPAGE} == 936
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 nihao" "${NIHAO}" "${NIHAO_CARRIER}"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 A zhong B" "A${ZHONG}B" "A${U+6D93}${U+747D}"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 zhong alone" "${ZHONG}" ""
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 zhong space" "${ZHONG} " ""
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 zhong 1" "${ZHONG}1" ""
  ${VxCall1} Utf8ToGbk "utf8-to-gbk nihao carrier" "${NIHAO_CARRIER}" "${NIHAO}"
  ${VxCall1} Utf8ToGbk "utf8-to-gbk A zhong B carrier" "A${U+6D93}${U+747D}" "A${ZHONG}B"
!endif
!if ${VX_CODEPAGE} == 1252
  ; 1252: the GBK bytes are read as Latin text before going to UTF-8.
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 nihao (1252)" "${NIHAO}" "${U+811B}${U+832B}${U+6F5E}${U+8119}"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 zhong (1252)" "${ZHONG}" "${U+8130}${U+8128}"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 e acute (1252)" "${U+00E9}" "${U+7BD3}${U+5A04}"
  ${VxCall1} Utf8ToGbk "utf8-to-gbk back (1252)" "${U+811B}${U+832B}${U+6F5E}${U+8119}" "${NIHAO}"
  ${VxCall1} Utf8ToGbk "utf8-to-gbk nihao carrier (1252)" "${NIHAO_CARRIER}" "??"
!endif
!if ${VX_CODEPAGE} == 65001
  ; 65001: the GBK bytes are read as UTF-8, which they seldom are: D6 D0
  ; is two bytes that continue nothing, each read as U+FFFD, whose UTF-8
  ; bytes EF BF BD pair up in code page 936 as U+951F U+65A4 U+62F7.
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 A zhong B (65001)" "A${ZHONG}B" "A${U+951F}${U+65A4}${U+62F7}B"
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 zhong 1 (65001)" "${ZHONG}1" "${U+951F}${U+65A4}${U+62F7}1"
  ; C4 E3 BA C3 gives three U+FFFD, nine bytes: the last has no pair.
  ${VxCall1} GbkToUtf8 "gbk-to-utf8 nihao (65001)" "${NIHAO}" ""
  ; UTF-8 read as UTF-8 changes nothing: the carrier comes back as it is.
  ${VxCall1} Utf8ToGbk "utf8-to-gbk nihao carrier (65001)" "${NIHAO_CARRIER}" "${NIHAO_CARRIER}"
!endif

  ${VxCall1} UrlEncode "url a b" "a b" "a+b"
  ${VxCall1} UrlEncode "url marks" "x.y-z_1" "x.y-z_1"
  ${VxCall1} UrlEncode "url query" "a/b?c=d&e" "a%2fb%3fc%3dd%26e"
  ${VxCall1} UrlEncode "url percent" "100%" "100%25"
  ${VxCall1} UrlEncode "url plus" "A+B" "A%2bB"
  ${VxCall1} UrlEncode "url tilde" "~" "%7e"
  ${VxCall1} UrlEncode "url other marks" "*'()!#" "%2a%27%28%29%21%23"
  ${VxCall1} UrlEncode "url zhong" "${ZHONG}" "%d6%d0"
  ${VxCall1} UrlEncode "url nihao shijie" "${NIHAO} ${U+4E16}${U+754C}" "%c4%e3%ba%c3+%ca%c0%bd%e7"
  ${VxCall1} UrlEncode "url e acute" "${U+00E9}" "%a8%a6"
  ${VxCall1} UrlEncode "url tab cr lf" "$\t$\r$\n" "+++"
  ${VxCall1} UrlEncode "url empty" "" ""
  ${VxCall1} UrlEncode "url lone surrogate" "a${U+D800}" ""
  ${VxCall1} UrlEncode "url outside the BMP" "${CLEF}" ""
  ${VxBare0} UrlEncode "url on empty stack" ""

  ; UTF-8 bytes, as Python's urllib.parse.quote(text, safe="") gives them.
  ${VxCall1} UrlEncodeUtf8 "utf8 url nihao" "${NIHAO}" "%E4%BD%A0%E5%A5%BD"
  ${VxCall1} UrlEncodeUtf8 "utf8 url space tilde" "a b~" "a%20b~"
  ${VxCall1} UrlEncodeUtf8 "utf8 url outside the BMP" "${CLEF}" "%F0%9D%84%9E"
  ${VxCall1} UrlEncodeUtf8 "utf8 url e acute" "${U+00E9}" "%C3%A9"
  ${VxCall1} UrlEncodeUtf8 "utf8 url empty" "" ""
  ${VxBare0} UrlEncodeUtf8 "utf8 url on empty stack" ""

  ; 341 encoded bytes (1023 units) fit whole; 342 are cut inside a triple.
  ${VxRepeat} $3 "${ZHONG}" 170
  Push "${VX_SENTINEL}"
  Push "$3~"
  Vornelix::UrlEncode
  Pop $0
  StrLen $4 $0
  StrCpy $5 $0 "" -6
  ${VxExpect} "url 341 bytes keep all 1023 units" "$4 $5" "1023 %d0%7e"
  Pop $0
  ${VxExpect} "url 341 bytes [node below]" $0 "${VX_SENTINEL}"
  Push "${VX_SENTINEL}"
  Push "$3${ZHONG}"
  Vornelix::UrlEncode
  Pop $0
  StrLen $4 $0
  StrCpy $5 $0 "" -4
  ${VxExpect} "url 342 bytes are cut to 1023 units" "$4 $5" "1023 0%d6"
  Pop $0
  ${VxExpect} "url 342 bytes [node below]" $0 "${VX_SENTINEL}"
SectionEnd
