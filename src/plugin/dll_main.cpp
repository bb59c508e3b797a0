// The DLL's entry point, and the one piece of a C++ run time the library
// needs.
//
// The plug-in is linked without the compiler's start-up files and run-time
// libraries. Their start-up is most of the cost of a load: the i686 one
// looks for the compiler's unwinder DLL by name on every load, sets up
// thread-local storage and critical sections, and brings stdio along for
// its error reports. The library needs none of that: no exceptions, no
// threads, no files, and no static object to build at load or destroy at
// unload (its one process-wide value, the Base64 alphabet, is a constant
// of the image; tests/installer/check_dll.sh holds the DLL's constructor
// list empty). So the entry point does what the installer's own plug-ins
// do: it records the module and returns TRUE.
#include <windows.h>

#include <cstddef>
#include <cstdlib>

#include "plugin/stay_loaded.h"

// A class with a virtual destructor (crypto::AES) has a deleting destructor
// as well, which names the sized operator delete; nothing in the library
// deletes an object, but the name must resolve, and without the C++ run
// time it is ours to define. Blocks of the library come from the C heap
// (common/heap.h), so this is the C heap's free.
void operator delete(void *block) noexcept {
  std::free(block);
}
void operator delete(void *block, std::size_t /*size*/) noexcept {
  std::free(block);
}

// The installer loads the plug-in for a call and frees it afterwards unless
// the plug-in has registered with it (plugin/stay_loaded.h); either way
// every notification succeeds. A fresh load maps the library's data afresh,
// so nothing needs undoing at unload. Only the linker names the entry
// point, so the DLL's whole-program optimisation (src/CMakeLists.txt) is
// told to keep it.
extern "C" __attribute__((externally_visible)) BOOL WINAPI
DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    vornelix::plugin::ArmStayLoaded(instance);
  }
  return TRUE;
}
