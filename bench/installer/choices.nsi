; When the plug-in pays: each task done by Vornelix and by what a script
; would use instead, in one real installer, timed with GetTickCount over
; VX_ROUNDS rounds. Each pair is checked to give the same result first.
; Writes "<case> <way> <calls> <milliseconds>" per round to timings.txt
; beside the installer (bench/installer/choices.sh reads it).
;
; Defines: VX_PLUGIN_DIR, VX_TARGET, VX_OUTFILE, VX_ROUNDS.
Unicode true
Target ${VX_TARGET}
!addplugindir /${VX_TARGET} "${VX_PLUGIN_DIR}"
!include "StrFunc.nsh"
!include "LogicLib.nsh"
${StrLoc}
!addincludedir "${__FILEDIR__}\..\..\nsis\Include"
!include "Vornelix.nsh"
OutFile "${VX_OUTFILE}"
Name "Vornelix choices benchmark"
RequestExecutionLevel user
SilentInstall silent

Var Out
Var Ascii ; the printable ASCII characters, code 32 first
Var Round
Var Utf8Text
Var Utf8File

; Times CALLS runs of the code between VxTime and VxTimed.
!macro VxTime CALLS
  StrCpy $R9 0
  System::Call "kernel32::GetTickCount() i .R8"
  !define /ReDef VX_CALLS ${CALLS}
  !define /ReDef VX_LOOP vx_loop_${__COUNTER__}
  ${VX_LOOP}:
!macroend
!macro VxTimed CASE WAY
    IntOp $R9 $R9 + 1
    IntCmp $R9 ${VX_CALLS} 0 ${VX_LOOP}
  System::Call "kernel32::GetTickCount() i .R7"
  IntOp $R7 $R7 - $R8
  FileWrite $Out "${CASE} ${WAY} ${VX_CALLS} $R7$\r$\n"
!macroend
!define VxTime "!insertmacro VxTime"
!define VxTimed "!insertmacro VxTimed"

!macro VxSame CASE A B
  StrCmpS "${A}" "${B}" +2
    FileWrite $Out "wrong ${CASE}: [${A}] [${B}]$\r$\n"
!macroend
!define VxSame "!insertmacro VxSame"

; $R2 = index of the first $R1 in $R0, or -1: the StrCpy loop a script
; writes.
Function ScriptFind
  StrLen $R3 $R1
  StrCpy $R2 0
  loop:
    StrCpy $R4 $R0 $R3 $R2
    StrCmpS $R4 $R1 done
    StrCmpS $R4 "" missing
    IntOp $R2 $R2 + 1
    Goto loop
  missing:
  StrCpy $R2 -1
  done:
FunctionEnd

; $R2 = $R0 percent-encoded as UrlEncode does it, for ASCII text only (a
; script has no way to a character's GBK bytes without System): the code
; of each character is its place in $Ascii.
Function ScriptUrlEncode
  StrCpy $R2 ""
  StrCpy $R1 0
  next:
    StrCpy $R4 $R0 1 $R1
    StrCmpS $R4 "" end
    StrCpy $R6 0
    code:
      StrCpy $R7 $Ascii 1 $R6
      StrCmpS $R7 $R4 coded
      IntOp $R6 $R6 + 1
      Goto code
    coded:
    IntOp $R6 $R6 + 32
    StrCmpS $R4 " " space
    IntCmp $R6 45 keep
    IntCmp $R6 46 keep
    IntCmp $R6 95 keep
    IntCmp $R6 48 0 encode 0
    IntCmp $R6 57 keep keep 0
    IntCmp $R6 65 0 encode 0
    IntCmp $R6 90 keep keep 0
    IntCmp $R6 97 0 encode 0
    IntCmp $R6 122 keep keep encode
    keep:
      StrCpy $R2 "$R2$R4"
      Goto advance
    space:
      StrCpy $R2 "$R2+"
      Goto advance
    encode:
      IntFmt $R7 "%%%02x" $R6
      StrCpy $R2 "$R2$R7"
    advance:
    IntOp $R1 $R1 + 1
    Goto next
  end:
FunctionEnd

; $R2 = $R0's UTF-8 bytes percent-encoded (RFC 3986, upper case), the
; loop a script writes over the bytes System gives it, as recipes.md's
; UrlEncodeUTF8 does.
Function ScriptUrlEncodeUtf8
  System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p 0, i 0, p 0, p 0) i .R3"
  System::Alloc $R3
  Pop $R1
  System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p R1, i R3, p 0, p 0)"
  StrCpy $R2 ""
  StrCpy $R4 $R1
  ${Do}
    System::Call "*$R4(&i1 .R3)"
    IntOp $R3 $R3 & 0xFF
    ${If} $R3 = 0
      ${ExitDo}
    ${EndIf}
    IntFmt $R6 "%%%02X" $R3
    ${If} $R3 >= 0x30
    ${AndIf} $R3 <= 0x39
      IntFmt $R6 "%c" $R3
    ${ElseIf} $R3 >= 0x41
    ${AndIf} $R3 <= 0x5A
      IntFmt $R6 "%c" $R3
    ${ElseIf} $R3 >= 0x61
    ${AndIf} $R3 <= 0x7A
      IntFmt $R6 "%c" $R3
    ${ElseIf} $R3 = 0x2D
    ${OrIf} $R3 = 0x2E
    ${OrIf} $R3 = 0x5F
    ${OrIf} $R3 = 0x7E
      IntFmt $R6 "%c" $R3
    ${EndIf}
    StrCpy $R2 "$R2$R6"
    IntPtrOp $R4 $R4 + 1
  ${Loop}
  System::Free $R1
FunctionEnd

; $R2 = STRING repeated until it is LENGTH units long.
!macro VxRepeat STRING LENGTH
  StrCpy $R2 ""
  !define /ReDef VX_AGAIN vx_again_${__COUNTER__}
  ${VX_AGAIN}:
    StrCpy $R2 "$R2${STRING}"
    StrLen $R3 $R2
    IntCmp $R3 ${LENGTH} 0 ${VX_AGAIN} 0
  StrCpy $R2 $R2 ${LENGTH}
!macroend

Section
  FileOpen $Out "$EXEDIR\timings.txt" w
  StrCpy $Ascii " !$\"#$$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~"

  ; The inputs. Find: the needle at the very end of 20 and of 1,000
  ; characters. UrlEncode: 1,000 ASCII characters, 10 of them encoded as
  ; %xx, the result 1,010. GBK: 340 Chinese characters (their UTF-8 form
  ; pairs up as GBK). AES: 700 ASCII characters under a 13-byte key.
  !insertmacro VxRepeat "abcdefghijklmnopqrs" 19
  StrCpy $0 "$R2t"
  !insertmacro VxRepeat "abcdefghij" 997
  StrCpy $1 "$R2xyz"
  !insertmacro VxRepeat "Name_1.0 value-x " 990
  StrCpy $2 "$R2k=v&x=1/2?"
  !insertmacro VxRepeat "${U+4F60}${U+597D}" 340
  StrCpy $3 $R2
  !insertmacro VxRepeat "Hello, world. 0123456789 " 700
  StrCpy $4 $R2
  StrCpy $5 "my secret key"

  ; Buffers and a CryptoAPI AES-128 key in ECB mode, kept for the "kept"
  ; rows: a PLAINTEXTKEYBLOB of the key's bytes zero-filled to 16.
  System::Alloc 4096
  Pop $6
  System::Call "advapi32::CryptAcquireContextW(*p .r7, p 0, p 0, i 24, i 0xF0000000) i .R0"
  System::Call "*(&i1 8, &i1 2, &i2 0, i 0x660E, i 16, &m16 'my secret key') p .r9"
  System::Call "advapi32::CryptImportKey(p r7, p r9, i 28, p 0, i 0, *p .r8) i .R0"
  System::Call "advapi32::CryptSetKeyParam(p r8, i 4, *i 2, i 0) i .R0"

  ; Both sides once, and the same answers.
  Push 0
  Push "t"
  Push $0
  Vornelix::FindCharPos
  Pop $R5
  StrCpy $R0 $0
  StrCpy $R1 "t"
  Call ScriptFind
  ${VxSame} "find 20" $R5 $R2
  Push 0
  Push "xyz"
  Push $1
  Vornelix::FindCharPos
  Pop $R5
  StrCpy $R0 $1
  StrCpy $R1 "xyz"
  Call ScriptFind
  ${VxSame} "find 1000" $R5 $R2
  ${StrLoc} $R2 $1 "xyz" ">"
  ${VxSame} "StrLoc 1000" $R5 $R2
  Push $2
  Vornelix::UrlEncode
  Pop $R5
  StrCpy $R0 $2
  Call ScriptUrlEncode
  ${VxSame} "UrlEncode 1000" $R5 $R2
  Push $3
  Vornelix::GbkToUtf8
  Pop $R5
  System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w r3, i -1, p r6, i 4096, p 0, p 0) i .R0"
  System::Call "kernel32::MultiByteToWideChar(i 936, i 0, p r6, i -1, w .R2, i ${NSIS_MAX_STRLEN}) i .R0"
  ${VxSame} "GbkToUtf8 340" $R5 $R2
  Push $5
  Push $4
  Vornelix::AES_ECB_128_Encrypt
  Pop $R5
  System::Call "kernel32::WideCharToMultiByte(i 936, i 0, w r4, i -1, p r6, i 4096, p 0, p 0) i .R1"
  IntOp $R1 $R1 - 1
  System::Call "advapi32::CryptEncrypt(p r8, p 0, i 1, i 0, p r6, *i R1 R1, i 4096) i .R0"
  System::Call "crypt32::CryptBinaryToStringW(p r6, i R1, i 0x40000001, w .R2, *i ${NSIS_MAX_STRLEN}) i .R0"
  ${VxSame} "AES 700" $R5 $R2
  Push $2
  Vornelix::UrlEncodeUtf8
  Pop $R5
  StrCpy $R0 $2
  Call ScriptUrlEncodeUtf8
  ${VxSame} "UrlEncodeUtf8 1000" $R5 $R2
  ; FileWriteUtf8: 1,000 units of Chinese, ASCII and emoji, 2,000 bytes of
  ; UTF-8, through the header's System calls.
  !insertmacro VxRepeat "${U+4F60}${U+597D}a${U+1F600}b" 996
  StrCpy $Utf8Text $R2
  FileOpen $Utf8File "$EXEDIR\utf8.txt" w

  StrCpy $Round 0
  round:
    ; One call: a plain plug-in call beside one System::Call.
    ${VxTime} 10000
      Push 3
      Push 1
      Push "hello"
      Vornelix::substr
      Pop $R5
    ${VxTimed} call plug-in
    ${VxTime} 10000
      System::Call "kernel32::GetTickCount() i .R5"
    ${VxTimed} call System::Call

    ${VxTime} 10000
      Push 0
      Push "t"
      Push $0
      Vornelix::FindCharPos
      Pop $R5
    ${VxTimed} find-20 plug-in
    ${VxTime} 10000
      StrCpy $R0 $0
      StrCpy $R1 "t"
      Call ScriptFind
    ${VxTimed} find-20 StrCpy-loop

    ${VxTime} 5000
      Push 0
      Push "xyz"
      Push $1
      Vornelix::FindCharPos
      Pop $R5
    ${VxTimed} find-1000 plug-in
    ${VxTime} 100
      StrCpy $R0 $1
      StrCpy $R1 "xyz"
      Call ScriptFind
    ${VxTimed} find-1000 StrCpy-loop
    ${VxTime} 100
      ${StrLoc} $R5 $1 "xyz" ">"
    ${VxTimed} find-1000 StrLoc

    ${VxTime} 5000
      Push $2
      Vornelix::UrlEncode
      Pop $R5
    ${VxTimed} UrlEncode-1000 plug-in
    ${VxTime} 5
      StrCpy $R0 $2
      Call ScriptUrlEncode
    ${VxTimed} UrlEncode-1000 script-loop

    ${VxTime} 5000
      Push $3
      Vornelix::GbkToUtf8
      Pop $R5
    ${VxTimed} GbkToUtf8-340 plug-in
    ${VxTime} 5000
      System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w r3, i -1, p r6, i 4096, p 0, p 0) i .R0"
      System::Call "kernel32::MultiByteToWideChar(i 936, i 0, p r6, i -1, w .R5, i ${NSIS_MAX_STRLEN}) i .R0"
    ${VxTimed} GbkToUtf8-340 two-System::Call

    ${VxTime} 5000
      Push $5
      Push $4
      Vornelix::AES_ECB_128_Encrypt
      Pop $R5
    ${VxTimed} AES-700 plug-in
    ${VxTime} 2000
      System::Call "kernel32::WideCharToMultiByte(i 936, i 0, w r4, i -1, p r6, i 4096, p 0, p 0) i .R1"
      IntOp $R1 $R1 - 1
      System::Call "advapi32::CryptEncrypt(p r8, p 0, i 1, i 0, p r6, *i R1 R1, i 4096) i .R0"
      System::Call "crypt32::CryptBinaryToStringW(p r6, i R1, i 0x40000001, w .R5, *i ${NSIS_MAX_STRLEN}) i .R0"
    ${VxTimed} AES-700 CryptoAPI-kept
    ${VxTime} 200
      System::Call "advapi32::CryptAcquireContextW(*p .R3, p 0, p 0, i 24, i 0xF0000000) i .R0"
      System::Call "advapi32::CryptImportKey(p R3, p r9, i 28, p 0, i 0, *p .R4) i .R0"
      System::Call "advapi32::CryptSetKeyParam(p R4, i 4, *i 2, i 0) i .R0"
      System::Call "kernel32::WideCharToMultiByte(i 936, i 0, w r4, i -1, p r6, i 4096, p 0, p 0) i .R1"
      IntOp $R1 $R1 - 1
      System::Call "advapi32::CryptEncrypt(p R4, p 0, i 1, i 0, p r6, *i R1 R1, i 4096) i .R0"
      System::Call "crypt32::CryptBinaryToStringW(p r6, i R1, i 0x40000001, w .R5, *i ${NSIS_MAX_STRLEN}) i .R0"
      System::Call "advapi32::CryptDestroyKey(p R4)"
      System::Call "advapi32::CryptReleaseContext(p R3, i 0)"
    ${VxTimed} AES-700 CryptoAPI-per-call

    ${VxTime} 5000
      Push $2
      Vornelix::UrlEncodeUtf8
      Pop $R5
    ${VxTimed} UrlEncodeUtf8-1000 plug-in
    ${VxTime} 5
      StrCpy $R0 $2
      Call ScriptUrlEncodeUtf8
    ${VxTimed} UrlEncodeUtf8-1000 System-loop

    ; (No plug-in way: the header's macro is the baseline.)
    ${VxTime} 2000
      FileSeek $Utf8File 0 SET
      ${Vornelix_FileWriteUtf8} $Utf8File $Utf8Text
    ${VxTimed} FileWriteUtf8-996 header-System

    IntOp $Round $Round + 1
    IntCmp $Round ${VX_ROUNDS} 0 round
  FileClose $Utf8File
  FileWrite $Out "done$\r$\n"
  FileClose $Out
SectionEnd
