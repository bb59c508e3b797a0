; Vornelix.nsh: calls into the Vornelix plug-in, one line each.
;
;   !include "Vornelix.nsh"
;   ${Vornelix_FindCharPos} $0 "haystack" "needle" 0    ; $0 = "3"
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
; other case sets it: a refused argument gives "" (or -1) instead.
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

!endif ; VORNELIX_NSH

; ---------------------------------------------------------------------------
; Compile time: a cipher text made from files while makensis runs
;
;   !insertmacro VornelixEncryptFile NAME VALUE_FILE KEY_FILE
;
; Defines ${NAME} as the cipher text of the text in VALUE_FILE under the key
; in KEY_FILE, the same as ${Vornelix_AES_ECB_128_Encrypt} gives at run
; time. The vornelix tool makes it while the script compiles, so the script
; names the two files but holds neither the value nor the key. Both files
; are UTF-8; a byte-order mark at the start and one line break (LF or CRLF)
; at the end of each are no part of it. Relative paths start from the folder
; of the script makensis compiles.
;
; The tool is ${VORNELIX_TOOL} when the script defines it before the macro
; is inserted; otherwise the one the package puts beside this header: for
; makensis on Windows ..\Bin\vornelix.exe from the header's folder (the
; zip's layout), for makensis on Linux ../../../bin/vornelix (make install's
; layout: share/nsis/Include and bin under one prefix) or else vornelix on
; the PATH.
;
; The compile stops with an !error, after the tool's own message, when the
; tool cannot give the cipher text: a file that cannot be read, an empty key
; or one of more than 16 bytes in code page 936, a character without a code
; page 936 form, or a cipher text longer than the installer's strings hold
; (NSIS_MAX_STRLEN - 1), which could never decrypt.

!ifndef VORNELIX_NSH_COMPILE_TIME
!define VORNELIX_NSH_COMPILE_TIME
; Expanded here, so it names this header's folder, not the script's.
!define _VORNELIX_HEADER_DIR "${__FILEDIR__}"

!macro VornelixEncryptFile NAME VALUE_FILE KEY_FILE
  !ifdef VORNELIX_TOOL
    !define _VORNELIX_RUN "${VORNELIX_TOOL}"
  !else ifdef NSIS_WIN32_MAKENSIS
    !define _VORNELIX_RUN "${_VORNELIX_HEADER_DIR}\..\Bin\vornelix.exe"
  !else if /FileExists "${_VORNELIX_HEADER_DIR}/../../../bin/vornelix"
    !define _VORNELIX_RUN "${_VORNELIX_HEADER_DIR}/../../../bin/vornelix"
  !else
    !define _VORNELIX_RUN "vornelix"
  !endif
  !tempfile _VORNELIX_OUT
  !delfile "${_VORNELIX_OUT}"
  !define _VORNELIX_ARGS 'encrypt --trim-newline --no-newline --string-size ${NSIS_MAX_STRLEN} -o "${_VORNELIX_OUT}" --key-file "${KEY_FILE}" "${VALUE_FILE}"'
  !ifdef NSIS_WIN32_MAKENSIS
    ; Without a shell between: cmd.exe would take the quotes apart.
    !execute '"${_VORNELIX_RUN}" ${_VORNELIX_ARGS}' _VORNELIX_STATUS
  !else
    !system '"${_VORNELIX_RUN}" ${_VORNELIX_ARGS}' _VORNELIX_STATUS
  !endif
  !if ${_VORNELIX_STATUS} <> 0
    !error "VornelixEncryptFile ${NAME}: ${_VORNELIX_RUN} could not encrypt ${VALUE_FILE} under the key in ${KEY_FILE} (status ${_VORNELIX_STATUS}; its message, if any, is above)"
  !endif
  !define /file ${NAME} "${_VORNELIX_OUT}"
  !delfile "${_VORNELIX_OUT}"
  !undef _VORNELIX_STATUS
  !undef _VORNELIX_ARGS
  !undef _VORNELIX_OUT
  !undef _VORNELIX_RUN
!macroend
!endif ; VORNELIX_NSH_COMPILE_TIME
