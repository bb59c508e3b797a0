; An installer that writes its results in full, "done 0" last as the
; harness does, and then ends as END says: "clean", "crash" or "exit" (the
; unload faults of unload_fault_plugin.cpp), or "status" (exit status 3,
; which a script may mean).
;
; Defines: PLUGIN_DIR (the folder of UnloadFault.dll), OUTFILE, END.
Unicode true
Target x86-unicode
!addplugindir /x86-unicode "${PLUGIN_DIR}"
OutFile "${OUTFILE}"
Name "Vornelix runner check"
RequestExecutionLevel user
SilentInstall silent

Section
  InitPluginsDir ; a plug-in folder in every case, which a clean end removes
  FileOpen $0 "$EXEDIR\results.txt" w
  FileWrite $0 "done 0$\r$\n"
  FileClose $0
!if "${END}" == "crash"
  UnloadFault::CrashAtUnload
!else if "${END}" == "exit"
  UnloadFault::ExitAtUnload
!else if "${END}" == "status"
  SetErrorLevel 3
!endif
SectionEnd
