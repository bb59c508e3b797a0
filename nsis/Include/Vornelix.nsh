; Vornelix.nsh: calls into the Vornelix plug-in, one line each.
;
;   !include "Vornelix.nsh"
;   ${Vornelix_FindCharPos} $0 "a needle in a haystack" "needle" 0    ; $0 = "2"
;
; Every macro takes the variable for the result first, then the export's
; arguments in the order the documentation gives them. It pushes them so
; that the first argument ends on top, calls the plug-in and pops the result
; into the variable; the stack is as it was before. The macros hold no
; functions, so they work in installer and uninstaller sections and
; functions alike.
;
; The error flag is cleared before the call and is set afterwards only when
; the plug-in could not get its working memory; the result is "" then. No
; other case sets it: a refused argument gives "" (or -1) instead. The
; checked forms below (${Vornelix_GbkToUtf8_Checked} and the others) raise
; it on a refusal too.
;
; Works in Unicode installers ("Unicode true": x86-unicode, amd64-unicode)
; and in ANSI ones ("Unicode false": x86-ansi). In an ANSI installer every
; string is bytes of the machine's ANSI code page: indices and lengths count
; bytes, as StrLen and StrCpy do there; bytes that are not text of the code
; page give "" (and are refused as a key), and so does a result that the
; code page cannot hold exactly (see the documentation's ANSI section).

!ifndef VORNELIX_NSH
!define VORNELIX_NSH

; After the call: the result, or on the plug-in's failure (nothing pushed,
; the COUNT arguments still on the stack) the arguments dropped, "" and the
; error flag raised again, since IfErrors clears it.
!macro _Vornelix_PopResult OUT COUNT
  !if ${COUNT} == 1
    IfErrors 0 +5
      Pop ${OUT}
      StrCpy ${OUT} ""
      SetErrors
      Goto +2
    Pop ${OUT}
  !else if ${COUNT} == 2
    IfErrors 0 +6
      Pop ${OUT}
      Pop ${OUT}
      StrCpy ${OUT} ""
      SetErrors
      Goto +2
    Pop ${OUT}
  !else
    IfErrors 0 +7
      Pop ${OUT}
      Pop ${OUT}
      Pop ${OUT}
      StrCpy ${OUT} ""
      SetErrors
      Goto +2
    Pop ${OUT}
  !endif
!macroend

; ${Vornelix_GbkToUtf8} OUT TEXT
; OUT = the string that carries TEXT's UTF-8 bytes (its code page 936
; bytes are them), or "" when TEXT has a character outside code page 936 or
; its UTF-8 bytes cannot be carried.
!macro Vornelix_GbkToUtf8_ OUT TEXT
  ClearErrors
  Push `${TEXT}`
  Vornelix::GbkToUtf8
  !insertmacro _Vornelix_PopResult ${OUT} 1
!macroend
!define Vornelix_GbkToUtf8 "!insertmacro Vornelix_GbkToUtf8_"

; ${Vornelix_Utf8ToGbk} OUT CARRIER
; OUT = the text whose UTF-8 bytes CARRIER carries (the reverse of
; GbkToUtf8), or "".
!macro Vornelix_Utf8ToGbk_ OUT CARRIER
  ClearErrors
  Push `${CARRIER}`
  Vornelix::Utf8ToGbk
  !insertmacro _Vornelix_PopResult ${OUT} 1
!macroend
!define Vornelix_Utf8ToGbk "!insertmacro Vornelix_Utf8ToGbk_"

; ${Vornelix_UrlEncode} OUT TEXT
; OUT = TEXT's code page 936 bytes percent-encoded: letters, digits and
; - _ . kept, white space as "+", every other byte as %xx (lower case); ""
; when TEXT has a character outside code page 936.
!macro Vornelix_UrlEncode_ OUT TEXT
  ClearErrors
  Push `${TEXT}`
  Vornelix::UrlEncode
  !insertmacro _Vornelix_PopResult ${OUT} 1
!macroend
!define Vornelix_UrlEncode "!insertmacro Vornelix_UrlEncode_"

; ${Vornelix_AES_ECB_128_Encrypt} OUT TEXT KEY
; OUT = the Base64 cipher text of TEXT under KEY (1 to 16 bytes in code page
; 936), or "" for a longer key, and for a KEY or a TEXT with a character
; code page 936 cannot hold. An empty KEY gives TEXT back unencrypted.
!macro Vornelix_AES_ECB_128_Encrypt_ OUT TEXT KEY
  ClearErrors
  Push `${KEY}`
  Push `${TEXT}`
  Vornelix::AES_ECB_128_Encrypt
  !insertmacro _Vornelix_PopResult ${OUT} 2
!macroend
!define Vornelix_AES_ECB_128_Encrypt "!insertmacro Vornelix_AES_ECB_128_Encrypt_"

; ${Vornelix_AES_ECB_128_Decrypt} OUT BASE64 KEY
; OUT = the text BASE64 was encrypted from, or "" when it is no cipher text
; or the key is too long. A wrong key gives wrong text or "", never an error.
; An empty KEY gives BASE64 back unchanged.
!macro Vornelix_AES_ECB_128_Decrypt_ OUT BASE64 KEY
  ClearErrors
  Push `${KEY}`
  Push `${BASE64}`
  Vornelix::AES_ECB_128_Decrypt
  !insertmacro _Vornelix_PopResult ${OUT} 2
!macroend
!define Vornelix_AES_ECB_128_Decrypt "!insertmacro Vornelix_AES_ECB_128_Decrypt_"

; ${Vornelix_FindCharPos} OUT HAYSTACK NEEDLE START
; OUT = the index (from 0, in UTF-16 units; bytes in an ANSI installer) of
; the first NEEDLE in HAYSTACK at or after START, or -1.
!macro Vornelix_FindCharPos_ OUT HAYSTACK NEEDLE START
  ClearErrors
  Push `${START}`
  Push `${NEEDLE}`
  Push `${HAYSTACK}`
  Vornelix::FindCharPos
  !insertmacro _Vornelix_PopResult ${OUT} 3
!macroend
!define Vornelix_FindCharPos "!insertmacro Vornelix_FindCharPos_"

; ${Vornelix_rFindCharPos} OUT HAYSTACK NEEDLE START
; OUT = the index of the last NEEDLE in HAYSTACK that starts at or before
; START (0 or less: search from the end), or -1.
!macro Vornelix_rFindCharPos_ OUT HAYSTACK NEEDLE START
  ClearErrors
  Push `${START}`
  Push `${NEEDLE}`
  Push `${HAYSTACK}`
  Vornelix::rFindCharPos
  !insertmacro _Vornelix_PopResult ${OUT} 3
!macroend
!define Vornelix_rFindCharPos "!insertmacro Vornelix_rFindCharPos_"

; ${Vornelix_substr} OUT TEXT START LENGTH
; OUT = at most LENGTH units (bytes in an ANSI installer) of TEXT from index
; START (a negative START is 0; a LENGTH of 0 or less takes the rest).
!macro Vornelix_substr_ OUT TEXT START LENGTH
  ClearErrors
  Push `${LENGTH}`
  Push `${START}`
  Push `${TEXT}`
  Vornelix::substr
  !insertmacro _Vornelix_PopResult ${OUT} 3
!macroend
!define Vornelix_substr "!insertmacro Vornelix_substr_"

; ---------------------------------------------------------------------------
; Checked forms, a key check, path parts and UTF-8 for the web and for files
;
; The checked forms take the same arguments and give the same result as the
; plain macro of that name, and also raise the error flag exactly when the
; plug-in refused; they clear it otherwise. The other macros below say what
; they do with it. They keep the variables they use for their work ($R0 to
; $R4) on the stack while they run, so OUT and the arguments may be any
; variable, the same one too.

; Names the labels of one expansion: each macro that jumps defines it once,
; before its first label, and expands no other macro that defines it.
!macro _Vornelix_NewLabels
  !define /redef _VORNELIX_L "_vornelix_${__COUNTER__}"
!macroend

; Whether a text is empty is asked of StrLen: StrCmp and StrCmpS go by the
; locale's collation, which takes a string of characters it ignores for ""
; (under UTF-8 a stray byte is one). Whether two texts are the same is
; asked of the plug-in, which compares them unit by unit.

; With the argument's copy pushed before the plain call and OUT holding its
; result: drops the copy, and raises the error flag when the argument was
; not empty and the result is "". (Relative jumps: no label to clash.)
!macro _Vornelix_RefusedIfEmpty OUT
  Exch ${OUT}
  StrLen ${OUT} ${OUT}
  IntCmp ${OUT} 0 0 +3 +3
    Pop ${OUT}
    Goto +7
  Pop ${OUT}
  Push ${OUT}
  StrLen ${OUT} ${OUT}
  IntCmp ${OUT} 0 0 +2 +2
    SetErrors
  Pop ${OUT}
!macroend

; OUT = 0 when A and B are the same text, else not 0. OUT must be neither
; A nor B; SCRATCH may be either.
!macro _Vornelix_Differ OUT SCRATCH A B
  !insertmacro Vornelix_FindCharPos_ ${OUT} ${A} ${B} 0
  !insertmacro Vornelix_FindCharPos_ ${SCRATCH} ${B} ${A} 0
  IntOp ${OUT} ${OUT} | ${SCRATCH}
!macroend

; ${Vornelix_GbkToUtf8_Checked} OUT TEXT
; Error flag: TEXT is not empty and the result is "" (a character without a
; GBK form, bytes that are not text, UTF-8 bytes that do not pair up).
!macro Vornelix_GbkToUtf8_Checked_ OUT TEXT
  Push `${TEXT}`
  !insertmacro Vornelix_GbkToUtf8_ ${OUT} `${TEXT}`
  !insertmacro _Vornelix_RefusedIfEmpty ${OUT}
!macroend
!define Vornelix_GbkToUtf8_Checked "!insertmacro Vornelix_GbkToUtf8_Checked_"

; ${Vornelix_UrlEncode_Checked} OUT TEXT
; Error flag: TEXT is not empty and the result is "".
!macro Vornelix_UrlEncode_Checked_ OUT TEXT
  Push `${TEXT}`
  !insertmacro Vornelix_UrlEncode_ ${OUT} `${TEXT}`
  !insertmacro _Vornelix_RefusedIfEmpty ${OUT}
!macroend
!define Vornelix_UrlEncode_Checked "!insertmacro Vornelix_UrlEncode_Checked_"

; ${Vornelix_Utf8ToGbk_Checked} OUT CARRIER
; Error flag: the result does not give CARRIER back through GbkToUtf8, that
; is, CARRIER is not the UTF-8 of a text code page 936 holds (and the ANSI
; code page: the result then holds "?" or other substitutes), or a
; non-empty CARRIER gave "".
!macro Vornelix_Utf8ToGbk_Checked_ OUT CARRIER
  !insertmacro _Vornelix_NewLabels
  Push `${CARRIER}`
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  !insertmacro Vornelix_Utf8ToGbk_ $R1 $R0
  IfErrors ${_VORNELIX_L}_refused
  !insertmacro Vornelix_GbkToUtf8_ $R2 $R1
  IfErrors ${_VORNELIX_L}_refused
  !insertmacro _Vornelix_Differ $R3 $R0 $R2 $R0
  IntCmp $R3 0 ${_VORNELIX_L}_done
  ${_VORNELIX_L}_refused:
    SetErrors
  ${_VORNELIX_L}_done:
  StrCpy $R0 $R1
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
  Pop ${OUT}
!macroend
!define Vornelix_Utf8ToGbk_Checked "!insertmacro Vornelix_Utf8ToGbk_Checked_"

; ${Vornelix_AES_ECB_128_Encrypt_Checked} OUT TEXT KEY
; Error flag: KEY is empty (the result is TEXT in the clear, as the plain
; macro gives it), or the result is "" (a key or a text refused). A usable
; key always gives a cipher text, of "" too.
!macro Vornelix_AES_ECB_128_Encrypt_Checked_ OUT TEXT KEY
  Push `${KEY}`
  !insertmacro Vornelix_AES_ECB_128_Encrypt_ ${OUT} `${TEXT}` `${KEY}`
  Exch ${OUT}
  StrLen ${OUT} ${OUT}
  IntCmp ${OUT} 0 0 +4 +4
    Pop ${OUT}
    SetErrors
    Goto +4
  Pop ${OUT}
  ; A cipher text is Base64, plain ASCII.
  StrCmp ${OUT} "" 0 +2
    SetErrors
!macroend
!define Vornelix_AES_ECB_128_Encrypt_Checked "!insertmacro Vornelix_AES_ECB_128_Encrypt_Checked_"

; ${Vornelix_AES_ECB_128_Decrypt_Checked} OUT BASE64 KEY
; Error flag: KEY is empty (the result is BASE64 unchanged), or the result
; is "" and BASE64 is not the one cipher text of the empty text under KEY,
; the 24 characters the encryption of "" gives (AES is one-to-one on a
; block, so no other cipher text truly decrypts to ""; one that merely
; ends in a block whose last byte reads as 16 is no cipher text of any
; text).
!macro Vornelix_AES_ECB_128_Decrypt_Checked_ OUT BASE64 KEY
  !insertmacro _Vornelix_NewLabels
  Push `${BASE64}`
  Push `${KEY}`
  Exch $R1
  Exch
  Exch $R0
  Push $R2
  Push $R3
  !insertmacro Vornelix_AES_ECB_128_Decrypt_ $R2 $R0 $R1
  IfErrors ${_VORNELIX_L}_refused
  StrLen $R3 $R1
  IntCmp $R3 0 ${_VORNELIX_L}_refused
  StrLen $R3 $R2
  IntCmp $R3 0 0 ${_VORNELIX_L}_done ${_VORNELIX_L}_done
  !insertmacro Vornelix_AES_ECB_128_Encrypt_ $R1 "" $R1
  IfErrors ${_VORNELIX_L}_refused
  !insertmacro _Vornelix_Differ $R3 $R1 $R1 $R0
  IntCmp $R3 0 ${_VORNELIX_L}_done
  ${_VORNELIX_L}_refused:
    SetErrors
  ${_VORNELIX_L}_done:
  Pop $R3
  Push $R2
  Exch
  Pop $R2
  Exch
  Pop $R0
  Exch
  Pop $R1
  Pop ${OUT}
!macroend
!define Vornelix_AES_ECB_128_Decrypt_Checked "!insertmacro Vornelix_AES_ECB_128_Decrypt_Checked_"

; ${Vornelix_KeyIsUsable} OUT KEY
; OUT = "" when KEY would encrypt: not empty, at most 16 bytes in code page
; 936, every character with a form there. Else one of these reasons:
;   empty
;   a character without a GBK form     (in an ANSI installer also bytes
;                                       that are not text of the code page)
;   more than 16 bytes in GBK
; The error flag is left clear.
!macro Vornelix_KeyIsUsable_ OUT KEY
  !insertmacro _Vornelix_NewLabels
  Push `${KEY}`
  Exch $R0
  Push $R1
  StrLen $R1 $R0
  IntCmp $R1 0 0 ${_VORNELIX_L}_some ${_VORNELIX_L}_some
    StrCpy $R1 "empty"
    Goto ${_VORNELIX_L}_done
  ${_VORNELIX_L}_some:
  ; The plug-in itself is asked: a key it takes encrypts even "".
  !insertmacro Vornelix_AES_ECB_128_Encrypt_ $R1 "" $R0
  StrCmp $R1 "" 0 ${_VORNELIX_L}_usable
  !insertmacro Vornelix_UrlEncode_ $R1 $R0
  StrCmp $R1 "" 0 ${_VORNELIX_L}_long
    StrCpy $R1 "a character without a GBK form"
    Goto ${_VORNELIX_L}_done
  ${_VORNELIX_L}_long:
    StrCpy $R1 "more than 16 bytes in GBK"
    Goto ${_VORNELIX_L}_done
  ${_VORNELIX_L}_usable:
    StrCpy $R1 ""
  ${_VORNELIX_L}_done:
  ClearErrors
  StrCpy $R0 $R1
  Pop $R1
  Exch $R0
  Pop ${OUT}
!macroend
!define Vornelix_KeyIsUsable "!insertmacro Vornelix_KeyIsUsable_"

; The path parts: the results of FileFunc.nsh's macros of the same names,
; with "/" a separator beside "\". The separators and dots are found by
; rFindCharPos, which in an ANSI installer matches only where a character
; starts, so the second byte of a two-byte character (0x5C in code pages
; 936, 932, 950) is never taken for a "\". Each is a few plug-in calls
; (a loop only over separators at the end of the path); none sets the
; error flag for any path.

; $R1 = the index of the last separator of $R0, or -1 (uses $R2).
!macro _Vornelix_LastSeparator
  !insertmacro Vornelix_rFindCharPos_ $R1 $R0 "\" 0
  !insertmacro Vornelix_rFindCharPos_ $R2 $R0 "/" 0
  IntCmp $R2 $R1 +2 +2 0
    StrCpy $R1 $R2
!macroend

; Drops the separators at the end of $R0; then $R1 = its last separator's
; index, or -1 (uses $R2).
!macro _Vornelix_DropFinalSeparators
  !insertmacro _Vornelix_NewLabels
  ${_VORNELIX_L}_again:
  !insertmacro _Vornelix_LastSeparator
  StrLen $R2 $R0
  IntOp $R2 $R2 - 1
  ; (An empty path: -1 and -1, but nothing to drop.)
  IntCmp $R2 0 0 ${_VORNELIX_L}_done
  IntCmp $R1 $R2 0 ${_VORNELIX_L}_done ${_VORNELIX_L}_done
    StrCpy $R0 $R0 -1
    Goto ${_VORNELIX_L}_again
  ${_VORNELIX_L}_done:
!macroend

; The part of a path: MODE is Parent, FileName, BaseName or FileExt.
!macro _Vornelix_PathPart MODE OUT PATH
  Push `${PATH}`
  Exch $R0
  Push $R1
  Push $R2
  !if ${MODE} == Parent
    !insertmacro _Vornelix_DropFinalSeparators
    ; No separator left: no parent.
    IntCmp $R1 0 +3 0 +3
      StrCpy $R0 ""
      Goto +2
    StrCpy $R0 $R0 $R1
  !else if ${MODE} == FileName
    !insertmacro _Vornelix_DropFinalSeparators
    IntOp $R1 $R1 + 1
    StrCpy $R0 $R0 "" $R1
  !else
    !insertmacro _Vornelix_LastSeparator
    !insertmacro Vornelix_rFindCharPos_ $R2 $R0 "." 0
    ; A dot before the last separator is no extension's.
    !if ${MODE} == BaseName
      IntCmp $R2 $R1 +2 +2 0
        StrCpy $R0 $R0 $R2
      IntOp $R1 $R1 + 1
      StrCpy $R0 $R0 "" $R1
    !else
      IntCmp $R2 $R1 0 0 +3
        StrCpy $R0 ""
        Goto +3
      IntOp $R2 $R2 + 1
      StrCpy $R0 $R0 "" $R2
    !endif
  !endif
  ClearErrors
  Pop $R2
  Pop $R1
  Exch $R0
  Pop ${OUT}
!macroend

; ${Vornelix_GetParent} OUT PATH: PATH without its final separators and the
; last part: C:\a\b\ gives C:\a, and a path of one part gives "".
!define Vornelix_GetParent "!insertmacro _Vornelix_PathPart Parent"
; ${Vornelix_GetFileName} OUT PATH: the last part, final separators dropped:
; C:\a\b.txt gives b.txt, C:\a\b\ gives b.
!define Vornelix_GetFileName "!insertmacro _Vornelix_PathPart FileName"
; ${Vornelix_GetBaseName} OUT PATH: the last part without its extension:
; C:\a\b.tar.gz gives b.tar; a path ending in a separator gives "".
!define Vornelix_GetBaseName "!insertmacro _Vornelix_PathPart BaseName"
; ${Vornelix_GetFileExt} OUT PATH: what follows the last dot of the last
; part: C:\a\b.tar.gz gives gz; no dot there gives "".
!define Vornelix_GetFileExt "!insertmacro _Vornelix_PathPart FileExt"

; ${Vornelix_UrlEncodeUtf8} OUT TEXT
; OUT = TEXT's UTF-8 bytes percent-encoded as URLs take them (RFC 3986):
; A-Z a-z 0-9 - . _ ~ kept, every other byte %XX in upper case, a space
; %20; what Python's urllib.parse.quote(TEXT, safe="") gives. Every
; character counts, not only those of code page 936. "" with the error flag
; for a text with an unpaired surrogate (Unicode) or bytes that are not text
; of the ANSI code page (ANSI); the flag is cleared otherwise. A result
; longer than the string size less one is cut, as any.
!macro Vornelix_UrlEncodeUtf8_ OUT TEXT
  Push `${TEXT}`
  ClearErrors
  Push `${TEXT}`
  Vornelix::UrlEncodeUtf8
  !insertmacro _Vornelix_PopResult ${OUT} 1
  !insertmacro _Vornelix_RefusedIfEmpty ${OUT}
!macroend
!define Vornelix_UrlEncodeUtf8 "!insertmacro Vornelix_UrlEncodeUtf8_"

; ${Vornelix_FileWriteUtf8} HANDLE TEXT
; Writes TEXT's UTF-8 bytes (no byte-order mark, no terminator) to HANDLE,
; a handle from FileOpen, through the System plug-in that ships with NSIS.
; Error flag, and nothing written: a failed write, a text with an unpaired
; surrogate (Unicode), bytes that are not text of the ANSI code page (ANSI).
; Cleared otherwise; an empty TEXT writes nothing.
!macro Vornelix_FileWriteUtf8_ HANDLE TEXT
  !insertmacro _Vornelix_NewLabels
  Push `${TEXT}`
  Push `${HANDLE}`
  Exch $R0
  Exch
  Exch $R1
  Push $R2
  Push $R3
  Push $R4
  StrLen $R2 $R1
  !ifdef NSIS_UNICODE
    ; At most three bytes for each UTF-16 unit, and the terminator.
    IntOp $R2 $R2 * 3
    IntOp $R2 $R2 + 1
    System::Alloc $R2
    Pop $R3
    StrCpy $R4 0
    ; WC_ERR_INVALID_CHARS: an unpaired surrogate fails, never becomes U+FFFD.
    System::Call "kernel32::WideCharToMultiByte(i 65001, i 0x80, w R1, i -1, p R3, i R2, p 0, p 0) i .R2"
  !else
    ; The bytes as UTF-16 first, refusing any that are not text of the
    ; code page (MB_ERR_INVALID_CHARS), then as UTF-8: at most three bytes
    ; for each byte, and the terminator.
    IntOp $R2 $R2 + 1
    IntOp $R3 $R2 * 2
    System::Alloc $R3
    Pop $R4
    System::Call "kernel32::MultiByteToWideChar(i 0, i 8, m R1, i -1, p R4, i R2) i .R3"
    ; (No UTF-8 buffer yet: $R3 is 0, which frees nothing.)
    IntCmp $R3 0 ${_VORNELIX_L}_refused
    IntOp $R2 $R2 * 3
    System::Alloc $R2
    Pop $R3
    System::Call "kernel32::WideCharToMultiByte(i 65001, i 0x80, p R4, i -1, p R3, i R2, p 0, p 0) i .R2"
  !endif
  ClearErrors
  IntOp $R2 $R2 - 1
  IntCmp $R2 0 0 ${_VORNELIX_L}_refused
  System::Call "kernel32::WriteFile(p R0, p R3, i R2, *i 0, p 0) i .R2"
  IntCmp $R2 0 0 ${_VORNELIX_L}_done ${_VORNELIX_L}_done
  ${_VORNELIX_L}_refused:
    SetErrors
  ${_VORNELIX_L}_done:
  System::Free $R3
  !ifndef NSIS_UNICODE
    System::Free $R4
  !endif
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
!macroend
!define Vornelix_FileWriteUtf8 "!insertmacro Vornelix_FileWriteUtf8_"

!endif ; VORNELIX_NSH

; ---------------------------------------------------------------------------
; Compile time: a cipher text made from files while makensis runs, and a
; check of a fixed label for GbkToUtf8
;
;   !insertmacro VornelixEncryptFile NAME VALUE_FILE KEY_FILE
;   !insertmacro VornelixAssertGbkToUtf8 "TEXT"
;
; VornelixEncryptFile defines ${NAME} as the cipher text of the text in
; VALUE_FILE under the key in KEY_FILE, the same as
; ${Vornelix_AES_ECB_128_Encrypt} gives at run time. The script names the
; two files but holds neither the value nor the key. Both files are UTF-8;
; a byte-order mark at the start and one line break (LF or CRLF) at the end
; of each are no part of it. Relative paths start from the folder of the
; script makensis compiles.
;
; VornelixAssertGbkToUtf8 stops the compile when ${Vornelix_GbkToUtf8} of
; TEXT would give "" on a machine whose ANSI code page is 936, whatever the
; build machine's: the tool's message above the !error names the first
; character at fault. It defines nothing.
;
; Both run the vornelix tool, found once and run by its absolute path, in
; this order and nowhere else:
;   - ${VORNELIX_TOOL}, when the script defines it before the macro; it must
;     be an absolute path;
;   - beside this header when the header's folder is makensis's own
;     ${NSISDIR}\Include (letter case aside; on Linux ${NSISDIR}/Include
;     exactly, with NSISDIR being PREFIX/share/nsis): NSISDIR\Bin\vornelix.exe
;     on Windows, PREFIX/bin/vornelix on Linux;
;   - in the first folder of the PATH that holds vornelix (vornelix.exe),
;     taking only absolute folders: an empty entry, "." or a relative one is
;     passed over.
;
; The file names reach the tool as data: on Linux each in the shell's
; single quotes, on Windows each in double quotes with no cmd.exe between;
; "--" comes before the input, and a name that is "-" is passed as ./-.
; Before anything is made or run, the compile stops with an !error for a
; name the macro cannot pass so: an empty one; names (the tool's path
; among them) that hold both ' and `; on Linux one holding a backslash,
; which makensis turns into a slash in a command line; on Windows one that
; ends in a backslash. (A name holding a double quote cannot reach a macro
; at all.)
;
; The tool writes its result into a folder the macro makes for it alone
; (mode 700, beside makensis's own !tempfile) on Linux, removed whole
; afterwards, whatever happened; if makensis itself is stopped, the tool is
; stopped within a second and the folder removed. On Windows it writes over
; makensis's own !tempfile, in the user's own TEMP folder, deleted with any
; unfinished file of the tool beside it. No name that anyone else could
; have made is ever followed.
;
; The compile stops with an !error, after the tool's own message, naming
; its exit status (or the signal that ended it, or that it could not be
; started), when the tool cannot give its answer: for VornelixEncryptFile a
; file that cannot be read, an empty key or one of more than 16 bytes in
; code page 936, a character without a code page 936 form, or a cipher text
; longer than the installer's strings hold (NSIS_MAX_STRLEN - 1), which
; could never decrypt.

!ifndef VORNELIX_NSH_COMPILE_TIME
!define VORNELIX_NSH_COMPILE_TIME
; Expanded here, so it names this header's folder, not the script's.
!define _VORNELIX_HEADER_DIR "${__FILEDIR__}"
!ifdef NSIS_WIN32_MAKENSIS
  !define _VORNELIX_TOOL_NAME "vornelix.exe"
!else
  !define _VORNELIX_TOOL_NAME "vornelix"
!endif

; Defines OUT when TEXT holds CHARACTER.
!macro _VornelixHas OUT TEXT CHARACTER
  !searchparse /noerrors "${TEXT}" "" _VORNELIX_BEFORE "${CHARACTER}" _VORNELIX_AFTER
  !ifdef _VORNELIX_AFTER
    !define /ifndef ${OUT}
    !undef _VORNELIX_AFTER
  !endif
  !ifdef _VORNELIX_BEFORE
    !undef _VORNELIX_BEFORE
  !endif
!macroend

; Defines OUT when TEXT ends in CHARACTER.
!macro _VornelixEndsIn OUT TEXT CHARACTER
  !insertmacro _VornelixHas _VORNELIX_ENDS "${TEXT}|" "${CHARACTER}|"
  !ifdef _VORNELIX_ENDS
    !undef _VORNELIX_ENDS
    !searchreplace _VORNELIX_CUT "${TEXT}|" "${CHARACTER}|" ""
    ; Only where the pair is the very end.
    !if "${_VORNELIX_CUT}${CHARACTER}" S== "${TEXT}"
      !define ${OUT}
    !endif
    !undef _VORNELIX_CUT
  !endif
!macroend

; Stops the compile, in the words of WHO, for a name the command line
; cannot carry as it is; notes in _VORNELIX_ANY_QUOTE and _VORNELIX_ANY_TICK
; which quote characters the names hold.
!macro _VornelixCheckName WHO TEXT
  !if "${TEXT}" == ""
    !error "${WHO}: an empty file name"
  !endif
  !insertmacro _VornelixHas _VORNELIX_ANY_TICK "${TEXT}" "`"
  !insertmacro _VornelixHas _VORNELIX_ANY_QUOTE "${TEXT}" "'"
  !ifdef NSIS_WIN32_MAKENSIS
    ; Before a closing quote, backslashes would escape it.
    !insertmacro _VornelixEndsIn _VORNELIX_BAD "${TEXT}" "\"
    !ifdef _VORNELIX_BAD
      !error "${WHO}: the file name ${TEXT} ends in a backslash, which the tool's command line would take for an escape"
    !endif
  !else
    !insertmacro _VornelixHas _VORNELIX_BAD "${TEXT}" "\"
    !ifdef _VORNELIX_BAD
      !error "${WHO}: the file name ${TEXT} holds a backslash, which makensis on Linux turns into a slash in the command line; rename the file"
    !endif
  !endif
  !ifdef _VORNELIX_ANY_TICK
  !ifdef _VORNELIX_ANY_QUOTE
    !error "${WHO}: the file names hold both ' and ` (${TEXT}), which the macro cannot pass together; rename the file"
  !endif
  !endif
!macroend

; Defines OUT as TEXT made one word of the command line: in single quotes
; for the shell on Linux (a ' inside written '"'"'), in double quotes on
; Windows. TEXT has passed _VornelixCheckName.
!macro _VornelixWord OUT TEXT
  !insertmacro _VornelixHas _VORNELIX_THIS_TICK "${TEXT}" "`"
  !ifdef NSIS_WIN32_MAKENSIS
    !if "${TEXT}" == "-"
      !define ${OUT} `".\-"`
    !else ifdef _VORNELIX_THIS_TICK
      !define ${OUT} '"${TEXT}"'
    !else
      !define ${OUT} `"${TEXT}"`
    !endif
  !else if "${TEXT}" == "-"
    !define ${OUT} "'./-'"
  !else ifdef _VORNELIX_THIS_TICK
    ; No ' in it then.
    !define ${OUT} "'${TEXT}'"
  !else
    !searchreplace _VORNELIX_ESCAPED "${TEXT}" "'" `'"'"'`
    !define ${OUT} `'${_VORNELIX_ESCAPED}'`
    !undef _VORNELIX_ESCAPED
  !endif
  !ifdef _VORNELIX_THIS_TICK
    !undef _VORNELIX_THIS_TICK
  !endif
!macroend

; Defines OUT when PATH is absolute: /... on Linux; X:\... or \\server\...
; on Windows (a folder of the current drive, \..., is not).
!macro _VornelixIfAbsolute OUT PATH
  !ifdef NSIS_WIN32_MAKENSIS
    !searchreplace _VORNELIX_P "${PATH}" "/" "\"
    !searchparse /noerrors "${_VORNELIX_P}" "" _VORNELIX_ROOT "\" _VORNELIX_UNDER
    !ifdef _VORNELIX_UNDER
      !if "${_VORNELIX_ROOT}" == ""
        ; \\server\share\...
        !searchparse /noerrors "${_VORNELIX_UNDER}|" "" _VORNELIX_SERVER "\" _VORNELIX_REST
        !ifdef _VORNELIX_SERVER
          !if "${_VORNELIX_SERVER}" == ""
          !if "${_VORNELIX_REST}" != "|"
            !define ${OUT}
          !endif
          !endif
          !undef _VORNELIX_SERVER
        !endif
        !ifdef _VORNELIX_REST
          !undef _VORNELIX_REST
        !endif
      !else
        ; One letter and a colon.
        !searchparse /noerrors "${_VORNELIX_ROOT}" "" _VORNELIX_DRIVE ":" _VORNELIX_REST
        !ifdef _VORNELIX_REST
          !if "${_VORNELIX_REST}" == ""
            !insertmacro _VornelixHas _VORNELIX_LETTER "|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|" "|${_VORNELIX_DRIVE}|"
            !ifdef _VORNELIX_LETTER
              !undef _VORNELIX_LETTER
              !define ${OUT}
            !endif
          !endif
          !undef _VORNELIX_REST
        !endif
        !ifdef _VORNELIX_DRIVE
          !undef _VORNELIX_DRIVE
        !endif
      !endif
      !undef _VORNELIX_UNDER
    !endif
    !ifdef _VORNELIX_ROOT
      !undef _VORNELIX_ROOT
    !endif
    !undef _VORNELIX_P
  !else
    !searchparse /noerrors "${PATH}" "" _VORNELIX_ROOT "/" _VORNELIX_UNDER
    !ifdef _VORNELIX_UNDER
      !if "${_VORNELIX_ROOT}" == ""
        !define ${OUT}
      !endif
      !undef _VORNELIX_UNDER
    !endif
    !ifdef _VORNELIX_ROOT
      !undef _VORNELIX_ROOT
    !endif
  !endif
!macroend

; One entry of the PATH: takes the first of _VORNELIX_PATH_LEFT and, when
; it is an absolute folder holding the tool, defines _VORNELIX_RUN.
!macro _VornelixPathEntry
  !ifndef _VORNELIX_RUN
  !if "${_VORNELIX_PATH_LEFT}" != ""
    !searchparse /noerrors "${_VORNELIX_PATH_LEFT}" "" _VORNELIX_ENTRY "${_VORNELIX_PATH_SEPARATOR}" _VORNELIX_LATER
    !undef _VORNELIX_PATH_LEFT
    !ifdef _VORNELIX_LATER
      !define _VORNELIX_PATH_LEFT "${_VORNELIX_LATER}"
      !undef _VORNELIX_LATER
    !else
      !define _VORNELIX_PATH_LEFT ""
    !endif
    !insertmacro _VornelixIfAbsolute _VORNELIX_ABSOLUTE "${_VORNELIX_ENTRY}"
    !ifdef _VORNELIX_ABSOLUTE
      !undef _VORNELIX_ABSOLUTE
      !insertmacro _VornelixEndsIn _VORNELIX_SLASHED "${_VORNELIX_ENTRY}" "${_VORNELIX_SEPARATOR}"
      !ifdef _VORNELIX_SLASHED
        !undef _VORNELIX_SLASHED
        !define _VORNELIX_CANDIDATE "${_VORNELIX_ENTRY}${_VORNELIX_TOOL_NAME}"
      !else
        !define _VORNELIX_CANDIDATE "${_VORNELIX_ENTRY}${_VORNELIX_SEPARATOR}${_VORNELIX_TOOL_NAME}"
      !endif
      !if /FileExists "${_VORNELIX_CANDIDATE}"
        !define _VORNELIX_RUN "${_VORNELIX_CANDIDATE}"
      !endif
      !undef _VORNELIX_CANDIDATE
    !endif
    !undef _VORNELIX_ENTRY
  !endif
  !endif
!macroend
!macro _VornelixPathEntries8
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
  !insertmacro _VornelixPathEntry
!macroend

; Defines _VORNELIX_RUN as the tool's absolute path, looked for as the
; header's comment says, or stops the compile in the words of WHO. The
; PATH is read by makensis itself (no shell or cmd.exe between, so a
; folder of any name is found), up to its first 128 entries; a PATH that
; holds a backtick stops makensis at the line.
!macro _VornelixFindTool WHO
  !ifdef NSIS_WIN32_MAKENSIS
    !define _VORNELIX_SEPARATOR "\"
    !define _VORNELIX_PATH_SEPARATOR ";"
    !define _VORNELIX_OWN_INCLUDE "${NSISDIR}\Include"
    !define _VORNELIX_BESIDE "${NSISDIR}\Bin\vornelix.exe"
  !else
    !define _VORNELIX_SEPARATOR "/"
    !define _VORNELIX_PATH_SEPARATOR ":"
    !define _VORNELIX_OWN_INCLUDE "${NSISDIR}/Include"
    ; NSISDIR is PREFIX/share/nsis for make install's PREFIX/bin.
    !searchparse /noerrors "${NSISDIR}" "" _VORNELIX_PREFIX "/share/nsis"
    !ifdef _VORNELIX_PREFIX
      !if "${_VORNELIX_PREFIX}/share/nsis" S== "${NSISDIR}"
        !define _VORNELIX_BESIDE "${_VORNELIX_PREFIX}/bin/vornelix"
      !endif
      !undef _VORNELIX_PREFIX
    !endif
    !define /ifndef _VORNELIX_BESIDE ""
  !endif
  !ifdef VORNELIX_TOOL
    !insertmacro _VornelixIfAbsolute _VORNELIX_ABSOLUTE "${VORNELIX_TOOL}"
    !ifndef _VORNELIX_ABSOLUTE
      !error "${WHO}: VORNELIX_TOOL is ${VORNELIX_TOOL}, not an absolute path; a name would be looked for in folders the script does not choose"
    !endif
    !undef _VORNELIX_ABSOLUTE
    !define _VORNELIX_RUN "${VORNELIX_TOOL}"
  !else
    ; The header's whole folder, with or without a final separator.
    !ifdef NSIS_WIN32_MAKENSIS
      !if "${_VORNELIX_HEADER_DIR}" == "${_VORNELIX_OWN_INCLUDE}"
        !define _VORNELIX_LAYOUT
      !else if "${_VORNELIX_HEADER_DIR}" == "${_VORNELIX_OWN_INCLUDE}\"
        !define _VORNELIX_LAYOUT
      !endif
    !else
      !if "${_VORNELIX_HEADER_DIR}" S== "${_VORNELIX_OWN_INCLUDE}"
        !define _VORNELIX_LAYOUT
      !else if "${_VORNELIX_HEADER_DIR}" S== "${_VORNELIX_OWN_INCLUDE}/"
        !define _VORNELIX_LAYOUT
      !endif
    !endif
    !ifdef _VORNELIX_LAYOUT
      !undef _VORNELIX_LAYOUT
      !if "${_VORNELIX_BESIDE}" != ""
      !if /FileExists "${_VORNELIX_BESIDE}"
        !define _VORNELIX_RUN "${_VORNELIX_BESIDE}"
      !endif
      !endif
    !endif
    !ifndef _VORNELIX_RUN
      ; Double quotes that Windows allows around an entry are no part of it.
      !define _VORNELIX_PATH_RAW `$%PATH%`
      !searchreplace _VORNELIX_PATH_LEFT `${_VORNELIX_PATH_RAW}` '"' ''
      !undef _VORNELIX_PATH_RAW
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !insertmacro _VornelixPathEntries8
      !undef _VORNELIX_PATH_LEFT
    !endif
    !ifndef _VORNELIX_RUN
      !ifdef NSIS_WIN32_MAKENSIS
        !error "${WHO}: vornelix.exe is neither in NSISDIR\Bin (${_VORNELIX_BESIDE}, with this header in NSISDIR\Include) nor in an absolute folder of the PATH; define VORNELIX_TOOL as its path"
      !else
        !error "${WHO}: vornelix is neither in PREFIX/bin of make install's layout (with this header in makensis's own NSISDIR/Include) nor in an absolute folder of the PATH; define VORNELIX_TOOL as its path"
      !endif
    !endif
  !endif
  !undef _VORNELIX_SEPARATOR
  !undef _VORNELIX_PATH_SEPARATOR
  !undef _VORNELIX_OWN_INCLUDE
  !undef _VORNELIX_BESIDE
!macroend

; Runs the tool found for WHO as "TOOL ARGUMENTS -o RESULT [--key-file
; KEY] -- INPUT" (ARGUMENTS plain options, no names; KEY may be "") and
; defines _VORNELIX_RESULT as the file that holds its answer; or removes
; everything it made and stops the compile, saying that the tool could not
; do WHAT. _VornelixToolDone removes what the run made once the result is
; read.
!macro _VornelixRunTool WHO WHAT ARGUMENTS KEY INPUT
  !ifdef _VORNELIX_ANY_TICK
    !undef _VORNELIX_ANY_TICK
  !endif
  !ifdef _VORNELIX_ANY_QUOTE
    !undef _VORNELIX_ANY_QUOTE
  !endif
  !insertmacro _VornelixCheckName "${WHO}" "${INPUT}"
  !if "${KEY}" != ""
    !insertmacro _VornelixCheckName "${WHO}" "${KEY}"
  !endif
  !ifndef _VORNELIX_RUN
    !insertmacro _VornelixFindTool "${WHO}"
  !endif
  !insertmacro _VornelixCheckName "${WHO}" "${_VORNELIX_RUN}"
  ; The quote character that delimits every makensis string holding the
  ; words below: one no word holds.
  !ifdef NSIS_WIN32_MAKENSIS
    !ifdef _VORNELIX_ANY_TICK
      !define _VORNELIX_Q "'"
    !else
      !define _VORNELIX_Q "`"
    !endif
  !else ifdef _VORNELIX_ANY_QUOTE
    !define _VORNELIX_Q "`"
  !else
    !define _VORNELIX_Q '"'
  !endif
  !insertmacro _VornelixWord _VORNELIX_W_RUN "${_VORNELIX_RUN}"
  !insertmacro _VornelixWord _VORNELIX_W_INPUT "${INPUT}"
  !if "${KEY}" != ""
    !insertmacro _VornelixWord _VORNELIX_W_KEY "${KEY}"
    !define _VORNELIX_W_KEY_OPTION ${_VORNELIX_Q}--key-file ${_VORNELIX_W_KEY}${_VORNELIX_Q}
    !undef _VORNELIX_W_KEY
  !else
    !define _VORNELIX_W_KEY_OPTION ""
  !endif

  !tempfile _VORNELIX_TEMP
  !ifdef NSIS_WIN32_MAKENSIS
    ; In the user's own TEMP folder, made by makensis; the tool replaces it.
    !define _VORNELIX_RESULT "${_VORNELIX_TEMP}"
  !else
    ; A folder of the macro's own: mkdir makes it or fails, and follows no
    ; link; nobody else can put a name into it.
    !define _VORNELIX_FOLDER "${_VORNELIX_TEMP}.d"
    !define _VORNELIX_RESULT "${_VORNELIX_FOLDER}/result.txt"
    ; makensis names it /tmp/makensisXXXXXX: one plain word.
    !define _VORNELIX_W_FOLDER "'${_VORNELIX_FOLDER}'"
  !endif
  !insertmacro _VornelixWord _VORNELIX_W_RESULT "${_VORNELIX_RESULT}"
  !define _VORNELIX_ARGUMENTS ${_VORNELIX_Q}${ARGUMENTS} -o ${_VORNELIX_W_RESULT} ${_VORNELIX_W_KEY_OPTION} -- ${_VORNELIX_W_INPUT}${_VORNELIX_Q}
  !undef _VORNELIX_W_KEY_OPTION
  !undef _VORNELIX_W_INPUT
  !undef _VORNELIX_W_RESULT

  !ifdef NSIS_WIN32_MAKENSIS
    ; Started directly, no cmd.exe between; -1 when it could not start.
    !execute ${_VORNELIX_Q}${_VORNELIX_W_RUN} ${_VORNELIX_ARGUMENTS}${_VORNELIX_Q} _VORNELIX_STATUS
    !if ${_VORNELIX_STATUS} == -1
      !define _VORNELIX_EXIT "it could not be started"
    !else if ${_VORNELIX_STATUS} < 0
      ; An exception code, as 0xC0000005 for an access violation.
      !define /intfmt _VORNELIX_EXIT "exit status 0x%08X" ${_VORNELIX_STATUS}
    !else
      !define _VORNELIX_EXIT "exit status ${_VORNELIX_STATUS}"
    !endif
  !else
    !system "mkdir -m 700 -- ${_VORNELIX_W_FOLDER}" _VORNELIX_STATUS
    !if ${_VORNELIX_STATUS} <> 0
      !define _VORNELIX_MESSAGE "${WHO}: could not make the private folder ${_VORNELIX_FOLDER}"
      !insertmacro _VornelixToolDone
      !error "${_VORNELIX_MESSAGE}"
    !endif
    !undef _VORNELIX_STATUS
    ; The shell gives way to the tool (exec), so that makensis gets the
    ; tool's own wait status; a watcher beside it stops the tool and
    ; removes the folder and makensis's !tempfile should makensis end
    ; first. Every name is one quoted word; the line holds no backslash.
    !define _VORNELIX_WATCH "m=$PPID; t=$$; g=0; ( trap '' HUP INT TERM; while kill -0 $t 2>/dev/null; do if ! kill -0 $m 2>/dev/null; then kill $t 2>/dev/null; g=1; fi; sleep 1; done; [ $g = 0 ] || rm -rf -- ${_VORNELIX_W_FOLDER} '${_VORNELIX_TEMP}' ) </dev/null >/dev/null 2>&1 & exec"
    !system ${_VORNELIX_Q}${_VORNELIX_WATCH} ${_VORNELIX_W_RUN} ${_VORNELIX_ARGUMENTS}${_VORNELIX_Q} _VORNELIX_STATUS
    !undef _VORNELIX_WATCH
    ; !system gives the wait status: the exit status times 256, or the
    ; number of the signal that ended the tool.
    !define /math _VORNELIX_CODE ${_VORNELIX_STATUS} >> 8
    !define /math _VORNELIX_SIGNAL ${_VORNELIX_STATUS} & 127
    !if ${_VORNELIX_STATUS} < 0
      !define _VORNELIX_EXIT "it could not be started"
    !else if ${_VORNELIX_SIGNAL} <> 0
      !define _VORNELIX_EXIT "ended by signal ${_VORNELIX_SIGNAL}"
    !else if ${_VORNELIX_CODE} == 127
      !define _VORNELIX_EXIT "exit status 127: the program was not found"
    !else if ${_VORNELIX_CODE} == 126
      !define _VORNELIX_EXIT "exit status 126: the program could not be run"
    !else
      !define _VORNELIX_EXIT "exit status ${_VORNELIX_CODE}"
    !endif
    !undef _VORNELIX_CODE
    !undef _VORNELIX_SIGNAL
  !endif
  !undef _VORNELIX_ARGUMENTS
  !if ${_VORNELIX_STATUS} <> 0
    !ifdef _VORNELIX_ON_EXIT_1
    !if "${_VORNELIX_EXIT}" == "exit status 1"
      !define _VORNELIX_MESSAGE "${WHO}: ${_VORNELIX_ON_EXIT_1}"
    !endif
    !endif
    !define /ifndef _VORNELIX_MESSAGE "${WHO}: ${_VORNELIX_RUN} could not ${WHAT} (${_VORNELIX_EXIT}; its message, if any, is above)"
    !insertmacro _VornelixToolDone
    !error "${_VORNELIX_MESSAGE}"
  !endif
  !undef _VORNELIX_STATUS
  !undef _VORNELIX_EXIT
!macroend

!macro _VornelixToolDone
  !ifdef NSIS_WIN32_MAKENSIS
    !delfile /nonfatal "${_VORNELIX_RESULT}"
    ; A tool stopped halfway leaves its unfinished file beside: for
    ; FOLDER\nstXXXX.tmp, FOLDER\.nstXXXX.tmp.vornelix-N-N.tmp.
    !searchreplace _VORNELIX_UNFINISHED "${_VORNELIX_RESULT}" "\nst" "\.nst"
    !delfile /nonfatal "${_VORNELIX_UNFINISHED}.vornelix-*.tmp"
    !undef _VORNELIX_UNFINISHED
  !else
    ; Whole: a tool that was stopped leaves its unfinished file there.
    !system "rm -rf -- ${_VORNELIX_W_FOLDER}"
    !delfile /nonfatal "${_VORNELIX_TEMP}"
    !undef _VORNELIX_W_FOLDER
    !undef _VORNELIX_FOLDER
  !endif
  !ifdef _VORNELIX_ALSO_DELETE
    !delfile /nonfatal "${_VORNELIX_ALSO_DELETE}"
    !undef _VORNELIX_ALSO_DELETE
  !endif
  !undef _VORNELIX_W_RUN
  !undef _VORNELIX_Q
  !undef _VORNELIX_RESULT
  !undef _VORNELIX_TEMP
  !undef _VORNELIX_RUN
  !ifdef _VORNELIX_ANY_QUOTE
    !undef _VORNELIX_ANY_QUOTE
  !endif
  !ifdef _VORNELIX_ANY_TICK
    !undef _VORNELIX_ANY_TICK
  !endif
!macroend

!macro VornelixEncryptFile NAME VALUE_FILE KEY_FILE
  !insertmacro _VornelixRunTool "VornelixEncryptFile ${NAME}" \
    "encrypt ${VALUE_FILE} under the key in ${KEY_FILE}" \
    "encrypt --trim-newline --no-newline --string-size ${NSIS_MAX_STRLEN}" \
    "${KEY_FILE}" "${VALUE_FILE}"
  !define /file ${NAME} "${_VORNELIX_RESULT}"
  !insertmacro _VornelixToolDone
!macroend

!macro VornelixAssertGbkToUtf8 TEXT
  !insertmacro _VornelixFindTool "VornelixAssertGbkToUtf8 ${TEXT}"
  ; The text reaches the tool in a file of makensis's own making, removed
  ; with the rest of the run.
  !tempfile _VORNELIX_ALSO_DELETE
  !appendfile /CHARSET=UTF8 "${_VORNELIX_ALSO_DELETE}" "${TEXT}"
  !define _VORNELIX_ON_EXIT_1 "GbkToUtf8 gives an empty string for this text on a machine whose ANSI code page is 936; the tool's message above names the character at fault"
  !insertmacro _VornelixRunTool "VornelixAssertGbkToUtf8 ${TEXT}" \
    "check the text for GbkToUtf8" "gbk-to-utf8 --code-page 936" "" \
    "${_VORNELIX_ALSO_DELETE}"
  !insertmacro _VornelixToolDone
  !undef _VORNELIX_ON_EXIT_1
!macroend
!endif ; VORNELIX_NSH_COMPILE_TIME
