// Staying loaded between calls. An installer frees a plug-in after every
// call unless the plug-in has handed it a message handler; from then on it
// keeps the library mapped until it ends, and tells the handler so first.
// Mapping, relocating and starting the library is most of what a short
// call costs, so the frame registers on the first call that offers it.
//
// What the installer passes (the fifth export argument) is read here only:
//
//   extra-parameters record, pointer-sized words:
//     [0] address of the execution-flags record
//     [1] the installer's code-segment runner          (not used)
//     [2] the installer's file-name validator          (not used)
//     [3] the registration entry, present from plug-in API 1.0 on:
//         int __stdcall (module handle, message handler); it answers 0 when
//         it registered the handler, 1 when the module already had one, and
//         a negative value when it could not
//   execution-flags record, 32-bit words: the eighth (byte offset 28) is
//     the plug-in API version, major in the high half, minor in the low;
//     0x00010000 and above offer the registration entry
//   message handler: uintptr_t __cdecl (message); message 0 is the last one
//     (the installer is about to free the library), 1 follows the end of
//     the installer's window; it answers 0 to every message
//
// Nothing is read before the library has been armed with its module handle
// by its entry point, so code that links the frame into a program of its
// own (tests, the tool, fuzzers) and passes shorter records is untouched.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define VORNELIX_INSTALLER_CALL __stdcall
#else
#define VORNELIX_INSTALLER_CALL
#endif

namespace vornelix::plugin {

using InstallerMessageHandler = uintptr_t (*)(int message);
using RegisterHandlerEntry = int(VORNELIX_INSTALLER_CALL *)(
    void *module, InstallerMessageHandler handler);

// The oldest plug-in API version whose records carry the registration entry.
constexpr int32_t kFirstApiWithRegistration = 0x00010000;

// Sets the module to register (null disarms) and forgets any registration,
// as a fresh load of the library would.
void ArmStayLoaded(void *module);

// Registers the armed module once: when `extra` and its execution flags are
// there, the API version offers the entry and the entry is not null. A host
// that could not register is asked again on the next call.
void StayLoaded(const void *extra);

// The handler the installer is given. Everything the library keeps between
// calls is read-only and goes with the library's own unload, so there is
// nothing to release on any message.
uintptr_t OnInstallerMessage(int message);

} // namespace vornelix::plugin
