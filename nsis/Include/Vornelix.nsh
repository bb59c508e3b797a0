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
