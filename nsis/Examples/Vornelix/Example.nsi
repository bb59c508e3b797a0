; Vornelix plug-in example: calls each of the nine exports through
; Vornelix.nsh and shows what they return, in the installer's details list
; and in results.txt in the installation folder. The uninstaller calls the
; plug-in as well, and shows what it gets in its details list and in
; "Vornelix Example uninstall.txt" in $TEMP.
;
; Build it from wherever the package was unpacked (into the NSIS folder or
; a folder of its own), from that folder or from this one:
;   makensis Examples\Vornelix\Example.nsi
;   makensis Example.nsi
; the 64-bit installer with /DAMD64 (-DAMD64 on Linux), and an ANSI
; installer ("Unicode false", Plugins\x86-ansi) with /DANSI (-DANSI). The
; header and the plug-ins are found relative to this file: ..\..\Include
; and ..\..\Plugins in the zip's layout, or in the NSIS folder itself (as
; after make install with PREFIX=/usr on Linux).
;
; The script is ASCII; Chinese text is written with NSIS's ${U+XXXX}
; defines (U+4F60 U+597D is "ni hao", U+4E16 U+754C is "shi jie").
; GbkToUtf8 and Utf8ToGbk do what their names say only where Windows' ANSI
; code page is 936 (Simplified Chinese); see the documentation.
;
; An ANSI installer holds every string as bytes of the ANSI code page of
; the machine it runs on, and makensis writes the script's text into it in
; the code page of the machine that builds it. So that this example shows
; the same results wherever it is built, its ANSI version puts the Chinese
; text together from its code page 936 bytes at run time; a script saved in
; code page 936 and built on a Chinese Windows can write it as it is.

!ifdef AMD64
  Target amd64-unicode
!else ifdef ANSI
  Unicode false
!else
  Unicode true
!endif

; makensis changes into this file's folder before it compiles, so the first
; lines find the zip's Include and Plugins folders two levels up. With /NOCD
; it stays where it was started, and ${__FILEDIR__} (this file's folder as
; named on the command line) finds them instead. A folder that does not
; exist is no error, so the same lines serve an installed copy, which finds
; the header and the plug-ins in the NSIS folder itself.
!addincludedir "..\..\Include"
!addincludedir "${__FILEDIR__}\..\..\Include"
!addplugindir /x86-unicode "..\..\Plugins\x86-unicode"
!addplugindir /x86-unicode "${__FILEDIR__}\..\..\Plugins\x86-unicode"
!addplugindir /amd64-unicode "..\..\Plugins\amd64-unicode"
!addplugindir /amd64-unicode "${__FILEDIR__}\..\..\Plugins\amd64-unicode"
!addplugindir /x86-ansi "..\..\Plugins\x86-ansi"
!addplugindir /x86-ansi "${__FILEDIR__}\..\..\Plugins\x86-ansi"
!include "Vornelix.nsh"

Name "Vornelix Example"
OutFile "VornelixExample.exe"
InstallDir "$TEMP\Vornelix Example"
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Results

; Shows one line in the details list and writes it to the open results
; file (UTF-16, or the ANSI code page's bytes in an ANSI installer).
!macro ShowLine TEXT
  DetailPrint `${TEXT}`
  !ifdef NSIS_UNICODE
    FileWriteUTF16LE $Results `${TEXT}$\r$\n`
  !else
    FileWrite $Results `${TEXT}$\r$\n`
  !endif
!macroend
!define ShowLine "!insertmacro ShowLine"
!macro ShowResult LABEL VALUE
  ${ShowLine} `${LABEL} = [${VALUE}]`
!macroend
!define ShowResult "!insertmacro ShowResult"

; Opens the results file; a Unicode one starts with a byte-order mark.
!macro OpenResults FILE
  FileOpen $Results "${FILE}" w
  !ifdef NSIS_UNICODE
    FileWriteUTF16LE /BOM $Results ""
  !endif
!macroend

; VAR = the characters of code page 936 whose bytes are given (ANSI only).
!macro Cp936Text VAR B1 B2 B3 B4
  IntFmt $R8 "%c" ${B1}
  IntFmt $R9 "%c" ${B2}
  StrCpy ${VAR} "$R8$R9"
  IntFmt $R8 "%c" ${B3}
  IntFmt $R9 "%c" ${B4}
  StrCpy ${VAR} "${VAR}$R8$R9"
!macroend

Section "Vornelix example"
  SetOutPath "$INSTDIR"
  !insertmacro OpenResults "$INSTDIR\results.txt"
!ifdef NSIS_UNICODE
  StrCpy $2 "${U+4F60}${U+597D}" ; ni hao
  StrCpy $3 "${U+4E16}${U+754C}" ; shi jie
!else
  !insertmacro Cp936Text $2 0xC4 0xE3 0xBA 0xC3 ; ni hao
  !insertmacro Cp936Text $3 0xCA 0xC0 0xBD 0xE7 ; shi jie
!endif

  ; Searching and cutting: indices count UTF-16 units from 0 (bytes in an
  ; ANSI installer, as StrCpy counts them there).
  ${Vornelix_FindCharPos} $0 "hello world" "o" 0
  ${ShowResult} 'FindCharPos("hello world", "o", 0)' $0
  ${Vornelix_FindCharPos} $0 "hello world" "o" 5
  ${ShowResult} 'FindCharPos("hello world", "o", 5)' $0
  ${Vornelix_FindCharPos} $0 "hello world" "O" 0
  ${ShowResult} 'FindCharPos("hello world", "O", 0) (case counts)' $0
  ${Vornelix_rFindCharPos} $0 "hello world" "o" 0
  ${ShowResult} 'rFindCharPos("hello world", "o", 0) (from the end)' $0
  ${Vornelix_rFindCharPos} $0 "hello world" "o" 6
  ${ShowResult} 'rFindCharPos("hello world", "o", 6)' $0
  ${Vornelix_substr} $0 "hello world" 6 5
  ${ShowResult} 'substr("hello world", 6, 5)' $0
  ${Vornelix_substr} $0 "hello world" 3 0
  ${ShowResult} 'substr("hello world", 3, 0) (to the end)' $0

  ; Percent-encoding of the code page 936 bytes, for a query string.
  ${Vornelix_UrlEncode} $0 "name=$2 & more"
  ${ShowResult} 'UrlEncode("name=<ni hao> & more")' $0
  ; The same text's UTF-8 bytes, as most web servers expect them.
  ${Vornelix_UrlEncodeUtf8} $0 "name=$2 & more"
  ${ShowResult} 'UrlEncodeUtf8("name=<ni hao> & more")' $0

  ; A string that carries UTF-8 bytes, and back.
  ${Vornelix_GbkToUtf8} $1 $2
  ${ShowResult} 'GbkToUtf8("<ni hao>")' $1
  ${Vornelix_Utf8ToGbk} $0 $1
  ${ShowResult} 'Utf8ToGbk(GbkToUtf8("<ni hao>"))' $0

  ; AES-128: the same key decrypts what it encrypted.
  ${Vornelix_AES_ECB_128_Encrypt} $1 "Hello, $3!" "my secret key"
  ${ShowResult} 'AES_ECB_128_Encrypt("Hello, <shi jie>!", "my secret key")' $1
  ${Vornelix_AES_ECB_128_Decrypt} $0 $1 "my secret key"
  ${ShowResult} 'AES_ECB_128_Decrypt(that, "my secret key")' $0

  ; What bad input gives: never an error, an empty or documented result.
  ${Vornelix_AES_ECB_128_Encrypt} $0 "text" "a key of more than sixteen bytes"
  ${ShowResult} 'AES_ECB_128_Encrypt("text", <32-byte key>)' $0
  ${Vornelix_AES_ECB_128_Decrypt} $0 "not a cipher text" "my secret key"
  ${ShowResult} 'AES_ECB_128_Decrypt("not a cipher text", "my secret key")' $0
  ; A key from the user can be checked first, and a checked form raises
  ; the error flag on a refusal.
  ${Vornelix_KeyIsUsable} $0 "a key of more than sixteen bytes"
  ${ShowResult} 'KeyIsUsable(<32-byte key>)' $0
  ${Vornelix_AES_ECB_128_Decrypt_Checked} $0 "not a cipher text" "my secret key"
  StrCpy $1 "clear"
  IfErrors 0 +2
    StrCpy $1 "raised"
  ${ShowResult} 'AES_ECB_128_Decrypt_Checked("not a cipher text", "my secret key") error flag' $1
!ifdef NSIS_UNICODE
  ; (An ANSI installer holds only what its code page can.)
  ${Vornelix_UrlEncode} $0 "smile ${U+263A}"
  ${ShowResult} 'UrlEncode("smile <U+263A>") (no code page 936 form)' $0
!endif

  FileClose $Results
  WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

Section "Uninstall"
  !insertmacro OpenResults "$TEMP\Vornelix Example uninstall.txt"
  ; The header works in the uninstaller too: here it decrypts a value that
  ; an installer might have stored in the registry, the cipher text of
  ; "C:\Program Files\Example" under "my secret key", as the tool gives it:
  ;   printf '%s' 'C:\Program Files\Example' | VORNELIX_KEY='my secret key' vornelix encrypt
  ${Vornelix_AES_ECB_128_Decrypt} $0 "y7XgDqQMzvNfRJwNb2U11cK2UfUwQLLdLYqzIuHFBNY=" "my secret key"
  ${ShowResult} 'AES_ECB_128_Decrypt("y7XgDqQMzvNfRJwNb2U11cK2UfUwQLLdLYqzIuHFBNY=", "my secret key")' $0
  ${Vornelix_substr} $1 $0 0 4
  StrCmp $1 "C:\P" 0 not_a_path
    ${ShowLine} "The stored value is a path."
    Goto shown
  not_a_path:
    ${ShowLine} "The stored value is not the path it should be."
  shown:
  FileClose $Results
  Delete "$INSTDIR\results.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
