; Shared frame of the installer-level tests. Each test script includes this
; file, then states its cases in one section with the ${VxCallN} macros:
;
;   ${VxCall3} FindCharPos "find l" "hello" "l" "3" "3"
;
; calls Vornelix::FindCharPos with "hello" on top of the stack, "l" below
; it and "3" below that, and expects "3" as the result. Below the arguments
; lies a sentinel, which must be the next node after the result; the error
; flag must stay clear. ${VxBareN} calls with missing arguments instead,
; on an empty stack. Every case writes one line "ok NAME" or
; "FAIL NAME: ..." to results.txt beside the installer, and the last line is
; "done"; the runner turns the file into the test's verdict.
;
; Defines from the runner: VX_PLUGIN_DIR (folder holding Vornelix.dll),
; VX_TARGET (x86-unicode, amd64-unicode or x86-ansi: an installer built
; without Unicode, whose scripts ansi_derive.py writes), VX_OUTFILE,
; VX_CODEPAGE (the ANSI code page the installer will run under: 1252, 936
; or 65001).

!ifndef VX_HARNESS_NSH
!define VX_HARNESS_NSH

!if "${VX_TARGET}" == "x86-ansi"
  Unicode false
  ; results.txt in the ANSI code page's bytes (no BOM)
  !define VX_WRITE FileWrite
!else
  Unicode true
  !define VX_WRITE FileWriteUTF16LE
!endif
Target ${VX_TARGET}
!addplugindir /${VX_TARGET} "${VX_PLUGIN_DIR}"
OutFile "${VX_OUTFILE}"
Name "Vornelix installer tests"
RequestExecutionLevel user
SilentInstall silent
ShowInstDetails nevershow

!define VX_SENTINEL "vx-sentinel-below-the-arguments"

Var VxResults
Var VxFailures

Function .onInit
  StrCpy $VxFailures 0
  FileOpen $VxResults "$EXEDIR\results.txt" w
!if "${VX_TARGET}" != "x86-ansi"
  FileWriteUTF16LE /BOM $VxResults ""
!endif
  ; The runner checks that wine really ran under the code page it asked for.
  System::Call "kernel32::GetACP() i .r0"
  ${VX_WRITE} $VxResults "codepage $0$\r$\n"
FunctionEnd

; Stack on entry: name, actual, expected (top first).
Function VxCheck
  Pop $R0 ; name
  Pop $R1 ; actual
  Pop $R2 ; expected
  StrCmpS $R1 $R2 vx_same
    IntOp $VxFailures $VxFailures + 1
    ${VX_WRITE} $VxResults "FAIL $R0: got [$R1] expected [$R2]$\r$\n"
    Goto vx_end
  vx_same:
    ${VX_WRITE} $VxResults "ok $R0$\r$\n"
  vx_end:
FunctionEnd

!macro VX_EXPECT NAME ACTUAL EXPECTED
  Push `${EXPECTED}`
  Push `${ACTUAL}`
  Push `${NAME}`
  Call VxCheck
!macroend
!define VxExpect "!insertmacro VX_EXPECT"

; After the call: the result on top, then the sentinel; no error flag.
!macro VX_AFTER_CALL NAME EXPECTED
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  Pop $0
  Pop $2
  ${VxExpect} `${NAME}` $0 `${EXPECTED}`
  ${VxExpect} `${NAME} [node below]` $2 "${VX_SENTINEL}"
  ${VxExpect} `${NAME} [error flag]` $1 "clear"
!macroend

!macro VX_CALL0 EXPORT NAME EXPECTED
  Push "${VX_SENTINEL}"
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_CALL `${NAME}` `${EXPECTED}`
!macroend
!macro VX_CALL1 EXPORT NAME A1 EXPECTED
  Push "${VX_SENTINEL}"
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_CALL `${NAME}` `${EXPECTED}`
!macroend
!macro VX_CALL2 EXPORT NAME A1 A2 EXPECTED
  Push "${VX_SENTINEL}"
  Push `${A2}`
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_CALL `${NAME}` `${EXPECTED}`
!macroend
!macro VX_CALL3 EXPORT NAME A1 A2 A3 EXPECTED
  Push "${VX_SENTINEL}"
  Push `${A3}`
  Push `${A2}`
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_CALL `${NAME}` `${EXPECTED}`
!macroend
; Calls with fewer arguments than the export pops, on an otherwise empty
; stack (a sentinel would be taken for the missing argument): afterwards the
; result must be the only node left.
!macro VX_AFTER_BARE_CALL NAME EXPECTED
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  Pop $0
  StrCpy $2 "empty"
  ClearErrors
  Pop $3
  IfErrors +2 0
    StrCpy $2 "not empty: [$3]"
  ${VxExpect} `${NAME}` $0 `${EXPECTED}`
  ${VxExpect} `${NAME} [stack after]` $2 "empty"
  ${VxExpect} `${NAME} [error flag]` $1 "clear"
!macroend
!macro VX_BARE0 EXPORT NAME EXPECTED
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_BARE_CALL `${NAME}` `${EXPECTED}`
!macroend
!macro VX_BARE1 EXPORT NAME A1 EXPECTED
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_BARE_CALL `${NAME}` `${EXPECTED}`
!macroend
!macro VX_BARE2 EXPORT NAME A1 A2 EXPECTED
  Push `${A2}`
  Push `${A1}`
  ClearErrors
  Vornelix::${EXPORT}
  !insertmacro VX_AFTER_BARE_CALL `${NAME}` `${EXPECTED}`
!macroend
!define VxBare0 "!insertmacro VX_BARE0"
!define VxBare1 "!insertmacro VX_BARE1"
!define VxBare2 "!insertmacro VX_BARE2"

!define VxCall0 "!insertmacro VX_CALL0"
!define VxCall1 "!insertmacro VX_CALL1"
!define VxCall2 "!insertmacro VX_CALL2"
!define VxCall3 "!insertmacro VX_CALL3"

; Builds a text of COUNT copies of UNIT in VAR (uses $R9).
!macro VX_REPEAT VAR UNIT COUNT
  StrCpy ${VAR} ""
  StrCpy $R9 0
  IntCmp $R9 ${COUNT} +4 0 +4
    StrCpy ${VAR} "${VAR}${UNIT}"
    IntOp $R9 $R9 + 1
    Goto -3
!macroend
!define VxRepeat "!insertmacro VX_REPEAT"

; Appends to VAR the bytes spelt in HEX, two digits each (uses $R7, $R8):
; how an ANSI script gets bytes that makensis would convert otherwise.
!macro VX_BYTES VAR HEX
  StrCpy $R8 "${HEX}"
  StrCmp $R8 "" +6
    StrCpy $R7 $R8 2
    IntFmt $R7 "%c" "0x$R7"
    StrCpy ${VAR} "${VAR}$R7"
    StrCpy $R8 $R8 "" 2
    Goto -5
!macroend
!define VxBytes "!insertmacro VX_BYTES"

; Measures VAR's length into OUT.
!macro VX_LENGTH OUT VAR
  StrLen ${OUT} ${VAR}
!macroend

Function .onInstSuccess
  ${VX_WRITE} $VxResults "done $VxFailures$\r$\n"
  FileClose $VxResults
FunctionEnd

!endif
