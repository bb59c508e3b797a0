// The eight functions an installer script calls by name. Each takes the
// installer's five arguments (parent window, string size, variables,
// stack-top cell, extra parameters), pops its arguments top first, and
// pushes exactly one result; plugin/export_table.h says what each pops and
// pushes, plugin/export_bodies.h what it does between.
//
// The C calling convention is the installer's: the caller pops the five.
#pragma once

#include <cstdint>

#include "plugin/export_table.h"
#include "plugin/frame.h"

#if defined(_WIN32)
#define VORNELIX_EXPORT extern "C" __declspec(dllexport)
#define VORNELIX_CDECL __cdecl
#else
#define VORNELIX_EXPORT extern "C"
#define VORNELIX_CDECL
#endif

#define VORNELIX_EXPORT_SIGNATURE                                              \
  (void * /*parent*/, int32_t string_size, char16_t * /*variables*/,           \
   vornelix::plugin::StackNode **stack_top,                                    \
   vornelix::plugin::ExtraParameters *extra)

VORNELIX_EXPORT void VORNELIX_CDECL GbkToUtf8 VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL Utf8ToGbk VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL UrlEncode VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Encrypt
    VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Decrypt
    VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL FindCharPos VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL rFindCharPos VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT void VORNELIX_CDECL substr VORNELIX_EXPORT_SIGNATURE;

namespace vornelix::plugin {

using ExportFunction = void(VORNELIX_CDECL *) VORNELIX_EXPORT_SIGNATURE;

struct ExportEntry {
  const char *name;
  ExportFunction function;
  const ExportFacts *facts; // its row of kExportTable
};

// Every export by name, in the order of kExportTable; the tool and tests go
// through it.
extern const ExportEntry kExports[kExportCount];

// Looks an export up by name; null if there is none of that name.
ExportFunction FindExport(const char *name);

} // namespace vornelix::plugin
