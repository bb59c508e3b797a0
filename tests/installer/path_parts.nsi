; vx-ansi: as it stands
; The header's path parts in a real installer, one path a line: its parent,
; file name, base name and extension. In a Unicode installer every path
; written with "\" alone gives what FileFunc.nsh's macros of the same names
; give, and the installer holds it to that; "/" is a separator too. In an
; ANSI installer under a double-byte code page (936, 932) the byte 5C that
; ends a two-byte character (81 5C, 95 5C) is no separator, where
; FileFunc's byte loops take it for one; under 1252 and UTF-8 those bytes
; are characters of their own and the 5C is a "\".
!include "harness.nsh"
!include "header_cases.nsh"
!include "FileFunc.nsh"

; The Vornelix parts, then FileFunc's, which must be the same.
!macro VX_PATH_AND_FILEFUNC NAME PATH PARENT FILENAME BASENAME EXT
  ${VxPath} `${NAME}` `${PATH}` `${PARENT}` `${FILENAME}` `${BASENAME}` `${EXT}`
  ${GetParent} `${PATH}` $4
  ${GetFileName} `${PATH}` $5
  ${GetBaseName} `${PATH}` $6
  ${GetFileExt} `${PATH}` $7
  ${VxExpect} `${NAME} [FileFunc]` "$4|$5|$6|$7" `${PARENT}|${FILENAME}|${BASENAME}|${EXT}`
!macroend
!define VxPathFF "!insertmacro VX_PATH_AND_FILEFUNC"

; The path and the four parts spelt in hex (ANSI installers).
Var VxPath
Var VxParent
Var VxFileName
Var VxBaseName
Var VxExt
!macro VX_PATH_BYTES NAME PATH PARENT FILENAME BASENAME EXT
  StrCpy $VxPath ""
  ${VxBytes} $VxPath "${PATH}"
  StrCpy $VxParent ""
  ${VxBytes} $VxParent "${PARENT}"
  StrCpy $VxFileName ""
  ${VxBytes} $VxFileName "${FILENAME}"
  StrCpy $VxBaseName ""
  ${VxBytes} $VxBaseName "${BASENAME}"
  StrCpy $VxExt ""
  ${VxBytes} $VxExt "${EXT}"
  ${VxPath} `${NAME}` $VxPath $VxParent $VxFileName $VxBaseName $VxExt
!macroend
!define VxPathBytes "!insertmacro VX_PATH_BYTES"

Section
  ${VxPathFF} "program" "C:\Program Files\App\app.exe" "C:\Program Files\App" "app.exe" "app" "exe"
  ${VxPathFF} "final separator" "C:\a\b\" "C:\a" "b" "" ""
  ${VxPathFF} "final separators" "C:\a\b\\" "C:\a" "b" "" ""
  ${VxPathFF} "no folder" "app.tar.gz" "" "app.tar.gz" "app.tar" "gz"
  ${VxPathFF} "root" "C:\" "" "C:" "" ""
  ${VxPathFF} "empty" "" "" "" "" ""
  ${VxPathFF} "separator alone" "\" "" "" "" ""
  ${VxPathFF} "dot in a folder" "C:\a.b\c" "C:\a.b" "c" "c" ""
  ${VxPathFF} "dot first" "C:\dir\.profile" "C:\dir" ".profile" "" "profile"
  ${VxPathFF} "dot last" "name." "" "name." "name" ""
  ${VxPathFF} "share" "\\server\share\f.txt" "\\server\share" "f.txt" "f" "txt"
  ${VxPathFF} "double separator inside" "a\\b" "a\" "b" "b" ""
  ${VxPathFF} "dots everywhere" "C:\a\b.c.d\e.f" "C:\a\b.c.d" "e.f" "e" "f"

  ${VxPath} "slashes" "C:/a/b.txt" "C:/a" "b.txt" "b" "txt"
  ${VxPath} "mixed, final" "C:\a/b\" "C:\a" "b" "" ""
  ${VxPath} "dot before a slash" "a/b.c\d" "a/b.c" "d" "d" ""
  ${VxPath} "slash alone" "/" "" "" "" ""
  ${VxPath} "final slashes" "dir//" "" "dir" "" ""
  ${VxPath} "dot first after a slash" "x/.y" "x" ".y" "" "y"

  ; The same variable for the result and the path.
  StrCpy $R3 "C:\a\b.txt"
  ${Vornelix_GetFileExt} $R3 $R3
  ${VxExpect} "ext into its path" $R3 "txt"

!if "${VX_TARGET}" != "x86-ansi"
  ; U+4E57, U+8868 and U+8A31 end in 5C in code pages 936, 932 and 950,
  ; which a Unicode installer never sees.
  ${VxPathFF} "chinese" "C:\${U+7528}${U+6237}\${U+6587}${U+4EF6}.txt" "C:\${U+7528}${U+6237}" "${U+6587}${U+4EF6}.txt" "${U+6587}${U+4EF6}" "txt"
  ${VxPathFF} "characters ending in 5C elsewhere" "C:\${U+4E57}\${U+8868}.${U+8A31}" "C:\${U+4E57}" "${U+8868}.${U+8A31}" "${U+8868}" "${U+8A31}"
  ${VxPathFF} "emoji" "C:\${U+1F600}\a${U+1F600}.b${U+1F600}" "C:\${U+1F600}" "a${U+1F600}.b${U+1F600}" "a${U+1F600}" "b${U+1F600}"
!else if ${VX_CODEPAGE} == 936
  !define VX_DOUBLE_BYTE
!else if ${VX_CODEPAGE} == 932
  !define VX_DOUBLE_BYTE
!endif

!ifdef VX_DOUBLE_BYTE
  ; 81 5C and 95 5C are one character each in both code pages.
  ${VxPathBytes} "C:\<81 5C>\<95 5C>.txt" "433a5c815c5c955c2e747874" "433a5c815c" "955c2e747874" "955c" "747874"
  ${VxPathBytes} "<81 5C>\" "815c5c" "" "815c" "" ""
  ${VxPathBytes} "C:\dir\<81 5C>" "433a5c6469725c815c" "433a5c646972" "815c" "815c" ""
  ${VxPathBytes} "<81 5C>.<95 5C>" "815c2e955c" "" "815c2e955c" "815c" "955c"
  ${VxPathBytes} "a/<95 5C>/b.<81 5C>" "612f955c2f622e815c" "612f955c" "622e815c" "62" "815c"
  ${VxPathBytes} "<81 5C> alone" "815c" "" "815c" "815c" ""
  ; FileFunc's GetFileName takes the 5C for a final separator and gives
  ; the lead byte alone.
  StrCpy $VxPath ""
  ${VxBytes} $VxPath "433a5c6469725c815c"
  ${GetFileName} $VxPath $4
  StrCpy $VxFileName ""
  ${VxBytes} $VxFileName "81"
  ${VxExpect} "FileFunc cuts in the character" $4 $VxFileName
!else if "${VX_TARGET}" == "x86-ansi"
  ; Bytes of their own: the 5C is a "\".
  ${VxPathBytes} "C:\81\95\.txt" "433a5c815c5c955c2e747874" "433a5c815c5c95" "2e747874" "" "747874"
  ${VxPathBytes} "81\\" "815c5c" "" "81" "" ""
  ${VxPathBytes} "C:\dir\81\" "433a5c6469725c815c" "433a5c646972" "81" "" ""
  ${VxPathBytes} "81\.95\" "815c2e955c" "81" "2e95" "" ""
  ${VxPathBytes} "a/95\/b.81\" "612f955c2f622e815c" "612f955c" "622e81" "" ""
!endif
SectionEnd
