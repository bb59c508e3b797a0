; Plain calls in a real installer: VX_CALLS calls of Vornelix::substr as a
; script writes them (three pushes, the call, a pop; no /NOUNLOAD) against
; as many System::Call of kernel32::GetTickCount, interleaved over
; VX_REPETITIONS rounds. Writes "<vornelix|system> <milliseconds>" per
; round to timings.txt beside the installer (bench/run.sh reads it).
;
; Defines: VX_PLUGIN_DIR, VX_TARGET, VX_OUTFILE, VX_CALLS, VX_REPETITIONS.
Unicode true
Target ${VX_TARGET}
!addplugindir /${VX_TARGET} "${VX_PLUGIN_DIR}"
OutFile "${VX_OUTFILE}"
Name "Vornelix call benchmark"
RequestExecutionLevel user
SilentInstall silent

Section
  FileOpen $9 "$EXEDIR\timings.txt" w
  ; Both plug-ins extracted and called once before anything is timed.
  Push 3
  Push 1
  Push "hello"
  Vornelix::substr
  Pop $0
  StrCmp $0 "ell" +2
    FileWrite $9 "wrong result [$0]$\r$\n"
  System::Call "kernel32::GetTickCount() i .r0"

  StrCpy $8 0
  round:
    StrCpy $1 0
    System::Call "kernel32::GetTickCount() i .r2"
    ours:
      Push 3
      Push 1
      Push "hello"
      Vornelix::substr
      Pop $0
      IntOp $1 $1 + 1
      IntCmp $1 ${VX_CALLS} 0 ours
    System::Call "kernel32::GetTickCount() i .r3"
    IntOp $3 $3 - $2
    FileWrite $9 "vornelix $3$\r$\n"

    StrCpy $1 0
    System::Call "kernel32::GetTickCount() i .r2"
    theirs:
      System::Call "kernel32::GetTickCount() i .r0"
      IntOp $1 $1 + 1
      IntCmp $1 ${VX_CALLS} 0 theirs
    System::Call "kernel32::GetTickCount() i .r3"
    IntOp $3 $3 - $2
    FileWrite $9 "system $3$\r$\n"
    IntOp $8 $8 + 1
    IntCmp $8 ${VX_REPETITIONS} 0 round
  FileWrite $9 "done$\r$\n"
  FileClose $9
SectionEnd
