; FindCharPos, rFindCharPos and substr in a real installer.
!include "harness.nsh"

Section
  ${VxCall3} FindCharPos "find l, empty start" "hello" "l" "" "2"
  ${VxCall3} FindCharPos "find l from 3" "hello" "l" "3" "3"
  ${VxCall3} FindCharPos "find l from 4" "hello" "l" "4" "-1"
  ${VxCall3} FindCharPos "find l from -1" "hello" "l" "-1" "-1"
  ${VxCall3} FindCharPos "find lo from 4" "hello" "lo" "4" "-1"
  ${VxCall3} FindCharPos "find L" "hello" "L" "" "-1"
  ${VxCall3} FindCharPos "find empty from 0" "hello" "" "0" "0"
  ${VxCall3} FindCharPos "find empty from 5" "hello" "" "5" "5"
  ${VxCall3} FindCharPos "find empty from 6" "hello" "" "6" "-1"
  ${VxCall3} FindCharPos "find l from 0x3" "hello" "l" "0x3" "3"
  ${VxCall3} FindCharPos "find l from ' 3', read as 0" "hello" "l" " 3" "2"
  ${VxCall3} FindCharPos "find ab in abab" "abab" "ab" "" "0"
  ${VxCall3} FindCharPos "find ab in abab from 1" "abab" "ab" "1" "2"
  ${VxCall3} FindCharPos "find after astral" "${U+1F600}ab" "a" "" "2"
  ${VxCall3} FindCharPos "find Chinese" "${U+4E2D}${U+6587}${U+4E2D}" "${U+4E2D}" "1" "2"
  ${VxBare0} FindCharPos "find on empty stack" "0"
  ${VxBare1} FindCharPos "find with only haystack" "hello" "0"
  ${VxBare2} FindCharPos "find l, start missing" "hello" "l" "2"

  ${VxCall3} rFindCharPos "rfind l" "hello" "l" "" "3"
  ${VxCall3} rFindCharPos "rfind l from 0" "hello" "l" "0" "3"
  ${VxCall3} rFindCharPos "rfind l from -4" "hello" "l" "-4" "3"
  ${VxCall3} rFindCharPos "rfind l from 2" "hello" "l" "2" "2"
  ${VxCall3} rFindCharPos "rfind l from 1" "hello" "l" "1" "-1"
  ${VxCall3} rFindCharPos "rfind l from 100" "hello" "l" "100" "3"
  ${VxCall3} rFindCharPos "rfind hello from 1" "hello" "hello" "1" "0"
  ${VxCall3} rFindCharPos "rfind empty" "hello" "" "" "5"
  ${VxCall3} rFindCharPos "rfind empty from 2" "hello" "" "2" "2"
  ${VxCall3} rFindCharPos "rfind hello!" "hello" "hello!" "" "-1"
  ${VxCall3} rFindCharPos "rfind ab in abab from 1" "abab" "ab" "1" "0"
  ${VxCall3} rFindCharPos "rfind ab in abab" "abab" "ab" "" "2"
  ${VxCall3} rFindCharPos "rfind ab in abab from 2" "abab" "ab" "2" "2"
  ${VxBare0} rFindCharPos "rfind on empty stack" "0"
  ${VxBare2} rFindCharPos "rfind l, start missing" "hello" "l" "3"

  ${VxCall3} substr "substr 1 3" "hello" "1" "3" "ell"
  ${VxCall3} substr "substr 1 -2" "hello" "1" "-2" "ello"
  ${VxCall3} substr "substr 1 0" "hello" "1" "0" "ello"
  ${VxCall3} substr "substr -3 2" "hello" "-3" "2" "he"
  ${VxCall3} substr "substr 2 100" "hello" "2" "100" "llo"
  ${VxCall3} substr "substr 5 2" "hello" "5" "2" ""
  ${VxCall3} substr "substr 6 2" "hello" "6" "2" ""
  ${VxBare2} substr "substr 1, length missing" "hello" "1" "ello"
  ${VxBare2} substr "substr from 0x7FFFFFFF, length missing" "hello" "0x7FFFFFFF" ""
  ${VxBare0} substr "substr on empty stack" ""

  ; At the string-size limit: the longest text a script can hold.
  ${VxRepeat} $3 "x" 1023
  ${VxCall3} FindCharPos "find empty at the limit" $3 "" "1023" "1023"
  ${VxCall3} rFindCharPos "rfind x at the limit" $3 "x" "" "1022"
  Push "${VX_SENTINEL}"
  Push 0
  Push 0
  Push $3
  Vornelix::substr
  Pop $0
  StrLen $4 $0
  ${VxExpect} "substr of the longest text keeps 1023 units" $4 "1023"
  Pop $0
  ${VxExpect} "substr of the longest text [node below]" $0 "${VX_SENTINEL}"
SectionEnd
