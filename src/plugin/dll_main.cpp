// The DLL's entry point and the little of a C run time the library needs.
//
// The plug-in is linked without the compiler's start-up files and run-time
// libraries. Their start-up is most of the cost of a load: the i686 one
// looks for the compiler's unwinder DLL by name on every load, sets up
// thread-local storage and critical sections, and brings stdio along for
// its error reports. The library needs none of that: no exceptions, no
// threads, no files. What it does need is here: its static constructors
// run at load, the destructors they register run at unload, and the
// deleting destructor of a class with a virtual destructor has an operator
// delete to refer to. Everything else comes from system DLLs.
#include <windows.h>

#include <cstddef>
#include <cstdlib>

#include "plugin/stay_loaded.h"

namespace {

using Routine = void (*)();

// Destructors of static objects, registered by their constructors. The
// library has one such object; the room is generous.
constexpr int kMaxExitRoutines = 16;
Routine g_exit_routines[kMaxExitRoutines];
int g_exit_count = 0;

} // namespace

// The linker brackets the static constructors it collects: a word of all
// bits set, the constructors, a null word.
extern "C" Routine __CTOR_LIST__[];

// The compiler registers each static object's destructor here. Without the
// run time's DLL-local list the process-wide one would run them after the
// library is gone, so the list is kept here and run at unload.
extern "C" int atexit(Routine routine) {
  if (g_exit_count == kMaxExitRoutines) {
    return -1;
  }
  g_exit_routines[g_exit_count++] = routine;
  return 0;
}

void operator delete(void *block) noexcept {
  std::free(block);
}
void operator delete(void *block, std::size_t /*size*/) noexcept {
  std::free(block);
}

namespace {

// Last to first, as the run time would.
void RunConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) {
    ++count;
  }
  for (int i = count; i >= 1; --i) {
    __CTOR_LIST__[i]();
  }
}

void RunExitRoutines() {
  while (g_exit_count > 0) {
    g_exit_routines[--g_exit_count]();
  }
}

} // namespace

// The installer loads the plug-in for a call and frees it afterwards unless
// the plug-in has registered with it (plugin/stay_loaded.h); either way
// every notification succeeds. Only the linker names it, so the DLL's
// whole-program optimisation (src/CMakeLists.txt) is told to keep it.
extern "C" __attribute__((externally_visible)) BOOL WINAPI
DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    RunConstructors();
    vornelix::plugin::ArmStayLoaded(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    vornelix::plugin::ArmStayLoaded(nullptr);
    RunExitRoutines();
  }
  return TRUE;
}
