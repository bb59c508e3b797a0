; Every export in a real installer, as a script calls it (pushes, the
; call, a pop; no /NOUNLOAD), at a typical string and at the longest the
; installer allows, beside the floor of any plug-in call: a System::Call
; of kernel32::GetTickCount. Timed with the performance counter over VX_ROUNDS
; rounds; each round measures the floor before each group of calls.
; Writes "<export>/<case> <calls> <microseconds>" per loop ("floor" for
; the floor) to timings.txt beside the installer, and a "wrong" line
; where a result is not the one expected (bench/run.sh reads it and
; checks that every export of src/plugin/export_list.h has its rows).
;
; Typical: 40 units of mixed Chinese and ASCII text, as a script passes
; them. Longest: 1023 units (string size 1024 less one), the plaintext of
; the cipher the largest whose Base64 text still fits (751 code page 936
; bytes, 1004 units of cipher text), a carrier of 1023 units. Both
; texts' UTF-8 bytes pair up as code page 936 codes, so that GbkToUtf8's
; whole conversion runs; the searches start at 0 and find their needle at
; the end they reach last.
;
; Defines: VX_PLUGIN_DIR, VX_TARGET, VX_OUTFILE, VX_CALLS (per loop of a
; typical call and of the floor; a fifth of it for the longest calls),
; VX_ROUNDS.
;
; For x86-ansi the installer holds code page 936 bytes: the same texts,
; their Chinese words built from their bytes at run time (makensis would
; convert them through its own code page), and lengths, indices and cuts
; in bytes (the longest text 1023 bytes, its plaintext prefix 751).
!if "${VX_TARGET}" == "x86-ansi"
  Unicode false
  !define VX_BODY 977 ; the repeated part of the longest text
  !define VX_NEEDLE 6 ; a typical needle; from its end: + 3
  !define VX_LNEEDLE 20 ; a longest needle
  !define VX_FOUND 45 ; where the typical search forward finds its needle
  !define VX_LFOUND 1000
  !define VX_PLAIN 751
  ; The carrier of the whole text is too long for 1023 bytes and is "":
  ; Utf8ToGbk takes the carrier of the prefix whose carrier is 1023 bytes.
  !define VX_CARRIER_SOURCE 769
  !define VX_LSTART 127 ; substr's piece, at code starts
  !define VX_LLENGTH 512
!else
  Unicode true
  !define VX_BODY 985
  !define VX_NEEDLE 4
  !define VX_LNEEDLE 16
  !define VX_FOUND 33
  !define VX_LFOUND 1004
  !define VX_PLAIN 499
  !define VX_CARRIER_SOURCE 1023 ; its carrier cut to 1023 units
  !define VX_LSTART 127
  !define VX_LLENGTH 511
!endif
!define /math VX_TAIL -3 - ${VX_NEEDLE}
!define /math VX_LTAIL -3 - ${VX_LNEEDLE}
Target ${VX_TARGET}
!addplugindir /${VX_TARGET} "${VX_PLUGIN_DIR}"
OutFile "${VX_OUTFILE}"
Name "Vornelix export benchmark"
RequestExecutionLevel user
SilentInstall silent

!define /math VX_LONG_CALLS ${VX_CALLS} / 5

Var Out
Var Frequency ; of the performance counter, per second
Var Round
Var Key
Var Text  ; typical
Var Carrier
Var Cipher
Var Head  ; typical needles: near the start and near the end
Var Tail
Var LText ; longest
Var LPlain
Var LCarrier
Var LCipher
Var LHead
Var LTail
; The Chinese words of the texts.
Var Hello
Var Copying
Var Version
Var Download
Var World
Var Settings
Var Title

; Times CALLS runs of the code between VxTime and VxTimed.
!macro VxTime CALLS
  StrCpy $R9 0
  System::Call "kernel32::QueryPerformanceCounter(*l .R8)"
  !define /ReDef VX_LOOP_CALLS ${CALLS}
  !define /ReDef VX_LOOP vx_loop_${__COUNTER__}
  ${VX_LOOP}:
!macroend
!macro VxTimed ROW
    IntOp $R9 $R9 + 1
    IntCmp $R9 ${VX_LOOP_CALLS} 0 ${VX_LOOP}
  System::Call "kernel32::QueryPerformanceCounter(*l .R7)"
  System::Int64Op $R7 - $R8
  Pop $R7
  System::Int64Op $R7 * 1000000
  Pop $R7
  System::Int64Op $R7 / $Frequency
  Pop $R7
  FileWrite $Out "${ROW} ${VX_LOOP_CALLS} $R7$\r$\n"
!macroend

!macro VxFloor
  !insertmacro VxTime ${VX_CALLS}
    System::Call "kernel32::GetTickCount() i .R5"
  !insertmacro VxTimed floor
!macroend

; One call of EXPORT with its arguments, first argument last (so on top).
!macro VxCall1 EXPORT A
  Push "${A}"
  Vornelix::${EXPORT}
  Pop $R5
!macroend
!macro VxCall2 EXPORT A B
  Push "${B}"
  Push "${A}"
  Vornelix::${EXPORT}
  Pop $R5
!macroend
!macro VxCall3 EXPORT A B C
  Push "${C}"
  Push "${B}"
  Push "${A}"
  Vornelix::${EXPORT}
  Pop $R5
!macroend

; The row timed: CALLS calls of EXPORT on ARGS (VxCallN's arguments).
!macro VxRow ROW CALLS N EXPORT ARGS
  !insertmacro VxTime ${CALLS}
    !insertmacro VxCall${N} ${EXPORT} ${ARGS}
  !insertmacro VxTimed ${ROW}
!macroend

; Writes a "wrong" line unless $R5 (the last result) is EXPECTED.
!macro VxExpect WHAT EXPECTED
  StrCmpS $R5 "${EXPECTED}" +2
    FileWrite $Out "wrong ${WHAT}: [$R5], not [${EXPECTED}]$\r$\n"
!macroend
; Writes a "wrong" line unless $R5 is UNITS units long.
!macro VxExpectLength WHAT UNITS
  StrLen $R6 $R5
  IntCmp $R6 ${UNITS} +2
    FileWrite $Out "wrong ${WHAT}: $R6 units, not ${UNITS}$\r$\n"
!macroend

; Sets VAR to the Chinese WORD, given in code page 936 as HEX for x86-ansi.
!macro VxWord VAR WORD HEX
  !if "${VX_TARGET}" == "x86-ansi"
    StrCpy $R0 ${HEX}
    Call VxBytes
    StrCpy ${VAR} $R1
  !else
    StrCpy ${VAR} "${WORD}"
  !endif
!macroend

!if "${VX_TARGET}" == "x86-ansi"
; $R1 = the bytes whose hexadecimal digits $R0 spells.
Function VxBytes
  StrCpy $R1 ""
  StrCpy $R3 0
  next:
    StrCpy $R4 $R0 2 $R3
    StrCmp $R4 "" done
    IntFmt $R4 "%c" 0x$R4
    StrCpy $R1 "$R1$R4"
    IntOp $R3 $R3 + 2
    Goto next
  done:
FunctionEnd
!endif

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
  System::Call "kernel32::QueryPerformanceFrequency(*l .s)"
  Pop $Frequency
  StrCpy $Key "0123456789abcdef"

  ; The inputs, each checked once: the results the rows below pass on, and
  ; what the searches and substr must give.
  !insertmacro VxWord $Hello "你好" C4E3BAC3
  !insertmacro VxWord $Copying "正在复制文件" D5FDD4DAB8B4D6C6CEC4BCFE
  !insertmacro VxWord $Version "程序版本" B3CCD0F2B0E6B1BE
  !insertmacro VxWord $Download "下载" CFC2D4D8
  !insertmacro VxWord $World "你好世界" C4E3BAC3CAC0BDE7
  !insertmacro VxWord $Settings "设置用户" C9E8D6C3D3C3BBA7
  !insertmacro VxWord $Title "名称" C3FBB3C6
  StrCpy $R0 "ab"
  StrCpy $Text "vx $Hello$R0$Copying to C:\Tmp\$Version 1.2 yz$Download ok"
  StrCpy $Head $Text ${VX_NEEDLE} 3
  StrCpy $Tail $Text ${VX_NEEDLE} ${VX_TAIL}
  !insertmacro VxRepeat "$Copying Vornelix 1.2, $World; $Download$Settings$Title ($Version) " ${VX_BODY}
  StrCpy $LText "vx $World Needle-A #1$R2$Settings Needle-Z #9 ok"
  StrCpy $LHead $LText ${VX_LNEEDLE} 3
  StrCpy $LTail $LText ${VX_LNEEDLE} ${VX_LTAIL}
  StrCpy $LPlain $LText ${VX_PLAIN}
  StrCpy $R5 $LText
  !insertmacro VxExpectLength "longest text" 1023

  !insertmacro VxCall1 GbkToUtf8 $Text
  StrCpy $Carrier $R5
  !insertmacro VxCall1 Utf8ToGbk $Carrier
  !insertmacro VxExpect "typical carrier" $Text
  StrCpy $R0 $LText ${VX_CARRIER_SOURCE}
  !insertmacro VxCall1 GbkToUtf8 $R0
  StrCpy $LCarrier $R5
  !insertmacro VxExpectLength "longest carrier" 1023
  !insertmacro VxCall2 AES_ECB_128_Encrypt $Text $Key
  StrCpy $Cipher $R5
  !insertmacro VxCall2 AES_ECB_128_Decrypt $Cipher $Key
  !insertmacro VxExpect "typical cipher" $Text
  !insertmacro VxCall2 AES_ECB_128_Encrypt $LPlain $Key
  StrCpy $LCipher $R5
  !insertmacro VxExpectLength "longest cipher" 1004
  !insertmacro VxCall2 AES_ECB_128_Decrypt $LCipher $Key
  !insertmacro VxExpect "longest cipher" $LPlain
  !insertmacro VxCall3 FindCharPos $Text $Tail 0
  !insertmacro VxExpect "typical FindCharPos" ${VX_FOUND}
  !insertmacro VxCall3 rFindCharPos $Text $Head 0
  !insertmacro VxExpect "typical rFindCharPos" 3
  !insertmacro VxCall3 FindCharPos $LText $LTail 0
  !insertmacro VxExpect "longest FindCharPos" ${VX_LFOUND}
  !insertmacro VxCall3 rFindCharPos $LText $LHead 0
  !insertmacro VxExpect "longest rFindCharPos" 3
  !insertmacro VxCall3 substr "hello" 1 3
  !insertmacro VxExpect "substr of hello" "ell"
  !insertmacro VxCall3 substr $Text 5 20
  !insertmacro VxExpectLength "typical substr" 20
  !insertmacro VxCall3 substr $LText ${VX_LSTART} ${VX_LLENGTH}
  !insertmacro VxExpectLength "longest substr" ${VX_LLENGTH}
  !insertmacro VxCall1 UrlEncode $LText
  !insertmacro VxExpectLength "longest UrlEncode" 1023
  !insertmacro VxCall1 UrlEncodeUtf8 $LText
  !insertmacro VxExpectLength "longest UrlEncodeUtf8" 1023

  ; A warm-up of the floor and of a call, untimed: the first loop of a
  ; process ran about a third slower than the rest.
  StrCpy $R9 0
  warm:
    System::Call "kernel32::GetTickCount() i .R5"
    !insertmacro VxCall3 substr $Text 5 20
    IntOp $R9 $R9 + 1
    IntCmp $R9 ${VX_CALLS} 0 warm

  StrCpy $Round 0
  round:
    !insertmacro VxFloor
    !insertmacro VxRow substr/hello ${VX_CALLS} 3 substr '"hello" 1 3'
    !insertmacro VxRow GbkToUtf8/typical ${VX_CALLS} 1 GbkToUtf8 $Text
    !insertmacro VxRow Utf8ToGbk/typical ${VX_CALLS} 1 Utf8ToGbk $Carrier
    !insertmacro VxRow UrlEncode/typical ${VX_CALLS} 1 UrlEncode $Text
    !insertmacro VxRow UrlEncodeUtf8/typical ${VX_CALLS} 1 UrlEncodeUtf8 $Text
    !insertmacro VxRow AES_ECB_128_Encrypt/typical ${VX_CALLS} 2 AES_ECB_128_Encrypt "$Text $Key"
    !insertmacro VxRow AES_ECB_128_Decrypt/typical ${VX_CALLS} 2 AES_ECB_128_Decrypt "$Cipher $Key"
    !insertmacro VxRow FindCharPos/typical ${VX_CALLS} 3 FindCharPos "$Text $Tail 0"
    !insertmacro VxRow rFindCharPos/typical ${VX_CALLS} 3 rFindCharPos "$Text $Head 0"
    !insertmacro VxRow substr/typical ${VX_CALLS} 3 substr "$Text 5 20"
    !insertmacro VxFloor
    !insertmacro VxRow GbkToUtf8/longest ${VX_LONG_CALLS} 1 GbkToUtf8 $LText
    !insertmacro VxRow Utf8ToGbk/longest ${VX_LONG_CALLS} 1 Utf8ToGbk $LCarrier
    !insertmacro VxRow UrlEncode/longest ${VX_LONG_CALLS} 1 UrlEncode $LText
    !insertmacro VxRow UrlEncodeUtf8/longest ${VX_LONG_CALLS} 1 UrlEncodeUtf8 $LText
    !insertmacro VxRow AES_ECB_128_Encrypt/longest ${VX_LONG_CALLS} 2 AES_ECB_128_Encrypt "$LPlain $Key"
    !insertmacro VxRow AES_ECB_128_Decrypt/longest ${VX_LONG_CALLS} 2 AES_ECB_128_Decrypt "$LCipher $Key"
    !insertmacro VxRow FindCharPos/longest ${VX_LONG_CALLS} 3 FindCharPos "$LText $LTail 0"
    !insertmacro VxRow rFindCharPos/longest ${VX_LONG_CALLS} 3 rFindCharPos "$LText $LHead 0"
    !insertmacro VxRow substr/longest ${VX_LONG_CALLS} 3 substr "$LText ${VX_LSTART} ${VX_LLENGTH}"
    IntOp $Round $Round + 1
    IntCmp $Round ${VX_ROUNDS} 0 round
  FileWrite $Out "done$\r$\n"
  FileClose $Out
SectionEnd
