; Vornelix.nsh as a user gets it: every macro's result, the stack left as
; it was (a sentinel pushed before the call is on top afterwards), the
; error flag clear, the output variable allowed among the arguments, in an
; installer section and, through the written uninstaller, in an
; uninstaller section. Built from an NSIS folder with the package unpacked
; over it; results go to results.txt (installer) and un-results.txt
; (uninstaller) beside the executables, in the installer tests' format.
;
; Defines: OUTFILE; AMD64 for the 64-bit installer, ANSI for an installer
; built without Unicode (results.txt then holds the ANSI code page's bytes,
; and the Chinese texts are put together from their code page 936 bytes,
; since makensis would write script text in its own code page).

!ifdef AMD64
  Target amd64-unicode
!else ifdef ANSI
  Unicode false
!else
  Unicode true
!endif
!ifdef NSIS_UNICODE
  !define WRITE FileWriteUTF16LE
!else
  !define WRITE FileWrite
!endif
!include "Vornelix.nsh"

Name "Vornelix.nsh test"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
SilentUnInstall silent

!define SENTINEL "sentinel below the call"
Var Out
Var Failures

; Checks ACTUAL, then that the sentinel is the next node and that the error
; flag is clear. Inline, so that it works in the uninstaller as well.
!macro CHECK NAME ACTUAL EXPECTED
  StrCpy $R1 "clear"
  IfErrors 0 +2
    StrCpy $R1 "raised"
  StrCpy $R0 `${ACTUAL}`
  Pop $R2
  StrCmpS $R0 `${EXPECTED}` 0 +3
  StrCmpS $R2 "${SENTINEL}" 0 +2
  StrCmpS $R1 "clear" +4
    ${WRITE} $Out "FAIL ${NAME}: got [$R0] expected [${EXPECTED}], next node [$R2], error flag $R1$\r$\n"
    IntOp $Failures $Failures + 1
    Goto +2
  ${WRITE} $Out "ok ${NAME}$\r$\n"
!macroend

; VAR = the bytes spelt in HEX (uses $R8, $R9).
!macro BYTES VAR HEX
  StrCpy ${VAR} ""
  StrCpy $R9 "${HEX}"
  StrCmp $R9 "" +6
    StrCpy $R8 $R9 2
    IntFmt $R8 "%c" "0x$R8"
    StrCpy ${VAR} "${VAR}$R8"
    StrCpy $R9 $R9 "" 2
    Goto -5
!macroend

; Opens FILE for the results, and sets $R5, $R6, $R7 to U+4E2D, "ni hao"
; and the string that carries the UTF-8 bytes of "ni hao".
!macro OPEN FILE
  StrCpy $Failures 0
  FileOpen $Out "$EXEDIR\${FILE}" w
!ifdef NSIS_UNICODE
  FileWriteUTF16LE /BOM $Out ""
  StrCpy $R5 "${U+4E2D}"
  StrCpy $R6 "${U+4F60}${U+597D}"
  StrCpy $R7 "${U+6D63}${U+72B2}${U+30BD}"
!else
  !insertmacro BYTES $R5 "d6d0"
  !insertmacro BYTES $R6 "c4e3bac3"
  !insertmacro BYTES $R7 "e4bda0e5a5bd"
!endif
  System::Call "kernel32::GetACP() i .r0"
  ${WRITE} $Out "codepage $0$\r$\n"
!macroend

!macro CLOSE
  ${WRITE} $Out "done $Failures$\r$\n"
  FileClose $Out
!macroend

; Every macro once, with a sentinel pushed first.
!macro CASES WHERE
  Push "${SENTINEL}"
  ${Vornelix_FindCharPos} $0 "hello" "l" 3
  !insertmacro CHECK "${WHERE} FindCharPos" $0 "3"
  Push "${SENTINEL}"
  ${Vornelix_FindCharPos} $0 "hello" "l" ""
  !insertmacro CHECK "${WHERE} FindCharPos, empty start" $0 "2"
  Push "${SENTINEL}"
  ${Vornelix_rFindCharPos} $0 "hello" "l" 0
  !insertmacro CHECK "${WHERE} rFindCharPos" $0 "3"
  Push "${SENTINEL}"
  ${Vornelix_substr} $0 "hello" 1 3
  !insertmacro CHECK "${WHERE} substr" $0 "ell"
  Push "${SENTINEL}"
  ${Vornelix_UrlEncode} $0 "a b&$R5"
  !insertmacro CHECK "${WHERE} UrlEncode" $0 "a+b%26%d6%d0"
  Push "${SENTINEL}"
  ${Vornelix_GbkToUtf8} $0 $R6
  !insertmacro CHECK "${WHERE} GbkToUtf8" $0 $R7
  Push "${SENTINEL}"
  ${Vornelix_Utf8ToGbk} $0 $0
  !insertmacro CHECK "${WHERE} Utf8ToGbk, result into its argument" $0 $R6
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Encrypt} $1 "secret" "key"
  !insertmacro CHECK "${WHERE} AES_ECB_128_Encrypt" $1 "vU0K9dxgUsvY7RDh0kUIRQ=="
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Decrypt} $1 $1 "key"
  !insertmacro CHECK "${WHERE} AES_ECB_128_Decrypt" $1 "secret"
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Encrypt} $1 "secret" "12345678901234567"
  !insertmacro CHECK "${WHERE} AES_ECB_128_Encrypt, 17-byte key" $1 ""
  Push "${SENTINEL}"
  ${Vornelix_UrlEncodeUtf8} $0 "a b&$R6"
  !insertmacro CHECK "${WHERE} UrlEncodeUtf8" $0 "a%20b%26%E4%BD%A0%E5%A5%BD"
  Push "${SENTINEL}"
  ${Vornelix_GbkToUtf8_Checked} $0 $R6
  !insertmacro CHECK "${WHERE} GbkToUtf8_Checked" $0 $R7
  Push "${SENTINEL}"
  ${Vornelix_GbkToUtf8_Checked} $0 $R5
  IfErrors 0 +2
    StrCpy $0 "refused"
  !insertmacro CHECK "${WHERE} GbkToUtf8_Checked, a refusal" $0 "refused"
  Push "${SENTINEL}"
  ${Vornelix_AES_ECB_128_Decrypt_Checked} $1 "xxdTD0HzIHV7SqG/rxHELg==" "key"
  !insertmacro CHECK "${WHERE} AES_ECB_128_Decrypt_Checked, the empty text" $1 ""
  Push "${SENTINEL}"
  ${Vornelix_KeyIsUsable} $0 "12345678901234567"
  !insertmacro CHECK "${WHERE} KeyIsUsable" $0 "more than 16 bytes in GBK"
  Push "${SENTINEL}"
  ${Vornelix_GetFileName} $0 "C:\dir/file.txt"
  !insertmacro CHECK "${WHERE} GetFileName" $0 "file.txt"
  Push "${SENTINEL}"
  FileOpen $2 "$EXEDIR\utf8.txt" w
  ${Vornelix_FileWriteUtf8} $2 $R6
  FileSeek $2 0 END $0
  FileClose $2
  !insertmacro CHECK "${WHERE} FileWriteUtf8" $0 "6"
  ; A flag the script raised before the call does not survive it.
  Push "${SENTINEL}"
  SetErrors
  ${Vornelix_substr} $0 "hello" 0 0
  !insertmacro CHECK "${WHERE} the error flag is cleared" $0 "hello"
!macroend

Section
  !insertmacro OPEN "results.txt"
  !insertmacro CASES "installer:"
  !insertmacro CLOSE
  WriteUninstaller "$EXEDIR\uninstall.exe"
SectionEnd

Section "Uninstall"
  !insertmacro OPEN "un-results.txt"
  !insertmacro CASES "uninstaller:"
  !insertmacro CLOSE
SectionEnd
