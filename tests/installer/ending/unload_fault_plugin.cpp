// A plug-in that misbehaves when the installer unloads it, after the
// script has done all its work: the installer's results are complete, and
// only how the process ended shows the fault. Each export registers the
// message handler the installer calls before it frees its plug-ins, which
// then faults as the export's name says:
//
//   CrashAtUnload  writes through a null pointer (an unhandled page fault)
//   ExitAtUnload   ends the process with status 0 before the installer
//                  removes its plug-in folder
#include <windows.h>

#include <cstdint>

#include "loader/installer_abi.h"

namespace {

using vornelix::installer::ExtraParameters;
using vornelix::installer::Node;

HMODULE g_module = nullptr;
bool g_crash = false;

// Message 0: the installer is about to free the library.
uintptr_t __cdecl OnMessage(int message) {
  if (message == 0) {
    if (g_crash) {
      *static_cast<volatile int *>(nullptr) = 1;
    }
    ExitProcess(0);
  }
  return 0;
}

void Register(ExtraParameters *extra, bool crash) {
  g_crash = crash;
  if (extra != nullptr && extra->register_entry != nullptr) {
    extra->register_entry(g_module, &OnMessage);
  }
}

} // namespace

extern "C" __declspec(dllexport) void __cdecl CrashAtUnload(
    void *, int, wchar_t *, Node **, ExtraParameters *extra) {
  Register(extra, true);
}

extern "C" __declspec(dllexport) void __cdecl ExitAtUnload(
    void *, int, wchar_t *, Node **, ExtraParameters *extra) {
  Register(extra, false);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
  }
  return TRUE;
}
