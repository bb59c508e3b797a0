; Cases for the header's own macros (Vornelix.nsh), beside harness.nsh's
; for the exports. Each case runs one macro with the error flag raised and
; $R0-$R4 set before it and a sentinel on the stack, then expects its
; result and flag together ("VALUE [clear]" or "VALUE [raised]"), and the
; sentinel and $R0-$R4 as they were: a macro that leaves the flag as it
; found it, or loses a variable or a node of the stack, fails.
;
;   ${VxForm1} Vornelix_UrlEncodeUtf8 "name" "a b" "a%20b" clear
;   ${VxForm2} Vornelix_AES_ECB_128_Encrypt_Checked "name" TEXT KEY EXPECTED FLAG
;   ${VxPath} "name" PATH PARENT FILENAME BASENAME EXT
;   ${VxFile} "name" TEXT HEX FLAG     (the file's bytes, read back, in hex)

!ifndef VX_HEADER_CASES_NSH
!define VX_HEADER_CASES_NSH
!include "Vornelix.nsh"

!macro VX_BEFORE
  SetErrors
  StrCpy $R0 "r0"
  StrCpy $R1 "r1"
  StrCpy $R2 "r2"
  StrCpy $R3 "r3"
  StrCpy $R4 "r4"
  Push "${VX_SENTINEL}"
!macroend

; $1 = the flag, $3 = what must be as it was.
!macro VX_AFTER
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  Pop $2
  StrCpy $3 "$2 $R0 $R1 $R2 $R3 $R4"
!macroend

!macro VX_KEPT NAME
  ${VxExpect} `${NAME} [kept]` $3 "${VX_SENTINEL} r0 r1 r2 r3 r4"
!macroend

!macro VX_FORM1 FORM NAME A1 EXPECTED FLAG
  !insertmacro VX_BEFORE
  !insertmacro ${FORM}_ $0 `${A1}`
  !insertmacro VX_AFTER
  !insertmacro VX_KEPT `${NAME}`
  ${VxExpect} `${NAME}` "$0 [$1]" `${EXPECTED} [${FLAG}]`
!macroend
!define VxForm1 "!insertmacro VX_FORM1"

!macro VX_FORM2 FORM NAME A1 A2 EXPECTED FLAG
  !insertmacro VX_BEFORE
  !insertmacro ${FORM}_ $0 `${A1}` `${A2}`
  !insertmacro VX_AFTER
  !insertmacro VX_KEPT `${NAME}`
  ${VxExpect} `${NAME}` "$0 [$1]" `${EXPECTED} [${FLAG}]`
!macroend
!define VxForm2 "!insertmacro VX_FORM2"

; The four parts, "|" between them; the path parts clear the flag.
!macro VX_PATH NAME PATH PARENT FILENAME BASENAME EXT
  !insertmacro VX_BEFORE
  ${Vornelix_GetParent} $4 `${PATH}`
  ${Vornelix_GetFileName} $5 `${PATH}`
  ${Vornelix_GetBaseName} $6 `${PATH}`
  ${Vornelix_GetFileExt} $7 `${PATH}`
  !insertmacro VX_AFTER
  !insertmacro VX_KEPT `${NAME}`
  ${VxExpect} `${NAME}` "$4|$5|$6|$7 [$1]" `${PARENT}|${FILENAME}|${BASENAME}|${EXT} [clear]`
!macroend
!define VxPath "!insertmacro VX_PATH"

; Writes TEXT into a new file, then reads its bytes back as hex into $0.
!macro VX_FILE NAME TEXT HEX FLAG
  FileOpen $8 "$EXEDIR\utf8.txt" w
  !insertmacro VX_BEFORE
  ${Vornelix_FileWriteUtf8} $8 `${TEXT}`
  !insertmacro VX_AFTER
  FileClose $8
  StrCpy $0 ""
  FileOpen $8 "$EXEDIR\utf8.txt" r
  ClearErrors
  FileReadByte $8 $9
  IfErrors +4
    IntFmt $9 "%02x" $9
    StrCpy $0 "$0$9"
    Goto -4
  FileClose $8
  !insertmacro VX_KEPT `${NAME}`
  ${VxExpect} `${NAME}` "$0 [$1]" `${HEX} [${FLAG}]`
!macroend
!define VxFile "!insertmacro VX_FILE"

!endif
