; The plug-in stays loaded between plain calls (no /NOUNLOAD): it registers
; with the installer on its first call, so the installer keeps the library
; mapped until it ends. The module handle shows it: none before the first
; call, the same one after every later call. Every export gives its
; documented result on its first and its thousandth call.
!include "harness.nsh"

; Calls EXPORT COUNT times with the same arguments, dropping the results.
!macro VX_LOOP_CALL EXPORT COUNT PUSHES
  !define /ifndef VX_LOOP_ID 0
  !define /redef /math VX_LOOP_ID ${VX_LOOP_ID} + 1
  StrCpy $R8 0
  vx_loop_${VX_LOOP_ID}:
    ${PUSHES}
    Vornelix::${EXPORT}
    Pop $R7
    IntOp $R8 $R8 + 1
    IntCmp $R8 ${COUNT} 0 vx_loop_${VX_LOOP_ID}
!macroend

!macro VX_PUSH1 A1
  Push `${A1}`
!macroend
!macro VX_PUSH2 A1 A2
  Push `${A2}`
  Push `${A1}`
!macroend
!macro VX_PUSH3 A1 A2 A3
  Push `${A3}`
  Push `${A2}`
  Push `${A1}`
!macroend

; First call checked, 998 unchecked, the thousandth checked.
!macro VX_THOUSAND1 EXPORT NAME A1 EXPECTED
  ${VxCall1} ${EXPORT} `${NAME}, call 1` `${A1}` `${EXPECTED}`
  !insertmacro VX_LOOP_CALL ${EXPORT} 998 `!insertmacro VX_PUSH1 "${A1}"`
  ${VxCall1} ${EXPORT} `${NAME}, call 1000` `${A1}` `${EXPECTED}`
!macroend
!macro VX_THOUSAND2 EXPORT NAME A1 A2 EXPECTED
  ${VxCall2} ${EXPORT} `${NAME}, call 1` `${A1}` `${A2}` `${EXPECTED}`
  !insertmacro VX_LOOP_CALL ${EXPORT} 998 `!insertmacro VX_PUSH2 "${A1}" "${A2}"`
  ${VxCall2} ${EXPORT} `${NAME}, call 1000` `${A1}` `${A2}` `${EXPECTED}`
!macroend
!macro VX_THOUSAND3 EXPORT NAME A1 A2 A3 EXPECTED
  ${VxCall3} ${EXPORT} `${NAME}, call 1` `${A1}` `${A2}` `${A3}` `${EXPECTED}`
  !insertmacro VX_LOOP_CALL ${EXPORT} 998 `!insertmacro VX_PUSH3 "${A1}" "${A2}" "${A3}"`
  ${VxCall3} ${EXPORT} `${NAME}, call 1000` `${A1}` `${A2}` `${A3}` `${EXPECTED}`
!macroend

; $0 = the plug-in's module handle in this process, 0 when it is not loaded.
!macro VX_MODULE
  System::Call 'kernel32::GetModuleHandleW(w "Vornelix.dll") p .r0'
!macroend

Section
  !insertmacro VX_MODULE
  ${VxExpect} "not loaded before the first call" $0 "0"

  ${VxCall3} substr "first call of all" "hello" "1" "3" "ell"
  !insertmacro VX_MODULE
  StrCpy $6 $0
  StrCpy $1 "loaded"
  StrCmp $6 "0" 0 +2
    StrCpy $1 "not loaded"
  ${VxExpect} "still loaded after the first call" $1 "loaded"

  !insertmacro VX_THOUSAND1 GbkToUtf8 "gbk-to-utf8 ascii" "abc" "abc"
  !insertmacro VX_THOUSAND1 Utf8ToGbk "utf8-to-gbk ascii" "abc" "abc"
  !insertmacro VX_THOUSAND1 UrlEncode "url query" "a/b?c=d&e" "a%2fb%3fc%3dd%26e"
  !insertmacro VX_THOUSAND2 AES_ECB_128_Encrypt "encrypt hello" "hello" "key" "XicFC1nIif7p+VMTclm/aw=="
  !insertmacro VX_THOUSAND2 AES_ECB_128_Decrypt "decrypt hello" "XicFC1nIif7p+VMTclm/aw==" "key" "hello"
  !insertmacro VX_THOUSAND3 FindCharPos "find l from 3" "hello" "l" "3" "3"
  !insertmacro VX_THOUSAND3 rFindCharPos "rfind l" "hello" "l" "" "3"
  !insertmacro VX_THOUSAND3 substr "substr 1 -2" "hello" "1" "-2" "ello"

  !insertmacro VX_MODULE
  ${VxExpect} "the same module after eight thousand calls" $0 $6
SectionEnd
