; An installer whose secret is encrypted while it compiles: it decrypts the
; value at run time and writes the cipher text and the text it got back to
; results.txt beside itself (UTF-16LE). Defines from suite.sh: TARGET,
; PLUGIN_DIR, INCLUDE_DIR, OUTFILE, VALUE_FILE, KEY_FILE; VORNELIX_TOOL
; when the tool is not to be found beside the header.
Unicode true
Target ${TARGET}
!addplugindir /${TARGET} "${PLUGIN_DIR}"
!addincludedir "${INCLUDE_DIR}"
OutFile "${OUTFILE}"
Name "Vornelix compile-time encryption test"
RequestExecutionLevel user
SilentInstall silent

!include "Vornelix.nsh"
!insertmacro VornelixEncryptFile SECRET "${VALUE_FILE}" "${KEY_FILE}"

Section
  ; The key the value was encrypted under: two Chinese characters and "k".
  ${Vornelix_AES_ECB_128_Decrypt} $0 "${SECRET}" "${U+5BC6}${U+94A5}k"
  FileOpen $1 "$EXEDIR\results.txt" w
  FileWriteUTF16LE /BOM $1 "${SECRET}$\n$0"
  FileClose $1
SectionEnd
