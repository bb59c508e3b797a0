// The DLL's entry point. The installer loads and unloads the plug-in around
// calls; there is nothing to prepare or tear down beyond static
// initialisation, so every notification simply succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/,
                               LPVOID /*reserved*/) {
  return TRUE;
}
