; Vornelix.nsh when the plug-in fails (built against failing_plugin.cpp,
; which raises the error flag and pushes nothing): every macro must drop
; the arguments it pushed, leave "" in its variable and the error flag
; raised, so that the node below is the one that was there before.
;
; Defines: OUTFILE.

Unicode true
!include "Vornelix.nsh"

Name "Vornelix.nsh failure test"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent

!define SENTINEL "sentinel below the call"
Var Out
Var Failures

!macro CHECK NAME
  StrCpy $R1 "clear"
  IfErrors 0 +2
    StrCpy $R1 "raised"
  Pop $R2
  StrCmpS $0 "" 0 +3
  StrCmpS $R2 "${SENTINEL}" 0 +2
  StrCmpS $R1 "raised" +4
    FileWriteUTF16LE $Out "FAIL ${NAME}: got [$0] expected [], next node [$R2], error flag $R1$\r$\n"
    IntOp $Failures $Failures + 1
    Goto +2
  FileWriteUTF16LE $Out "ok ${NAME}$\r$\n"
!macroend

Section
  StrCpy $Failures 0
  FileOpen $Out "$EXEDIR\results.txt" w
  FileWriteUTF16LE /BOM $Out ""
  System::Call "kernel32::GetACP() i .r0"
  FileWriteUTF16LE $Out "codepage $0$\r$\n"

  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_GbkToUtf8} $0 "a"
  !insertmacro CHECK "GbkToUtf8 (one argument)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_Utf8ToGbk} $0 "a"
  !insertmacro CHECK "Utf8ToGbk (one argument)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_UrlEncode} $0 "a"
  !insertmacro CHECK "UrlEncode (one argument)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Encrypt} $0 "a" "key"
  !insertmacro CHECK "AES_ECB_128_Encrypt (two arguments)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Decrypt} $0 "a" "key"
  !insertmacro CHECK "AES_ECB_128_Decrypt (two arguments)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_FindCharPos} $0 "a" "b" 1
  !insertmacro CHECK "FindCharPos (three arguments)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_rFindCharPos} $0 "a" "b" 1
  !insertmacro CHECK "rFindCharPos (three arguments)"
  StrCpy $0 "not cleared"
  Push "${SENTINEL}"
  ${Vornelix_substr} $0 "a" 1 2
  !insertmacro CHECK "substr (three arguments)"

  FileWriteUTF16LE $Out "done $Failures$\r$\n"
  FileClose $Out
SectionEnd
