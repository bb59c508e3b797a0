// The eight exports of the ANSI plug-in (Plugins/x86-ansi), for installers
// built without Unicode. Each pops and pushes as its Unicode namesake does
// (plugin/exports.h), through the ANSI frame (plugin/ansi_frame.h):
//
//   GbkToUtf8, Utf8ToGbk, UrlEncode, AES_ECB_128_Encrypt,
//   AES_ECB_128_Decrypt: each popped string is read as text of the ANSI
//     code page, the work is the Unicode export's, and the result comes
//     back in the ANSI code page, or "" where the code page cannot hold it.
//   FindCharPos, rFindCharPos, substr: on the bytes, counting bytes, with
//     matches only at character starts (search/byte_search.h).
//
// Inside the library they are reached by name through kAnsiExports; only
// the DLL (ansi_dll_exports.cpp) gives them their plain exported names,
// which the Unicode exports hold everywhere else.
#pragma once

#include <cstdint>

#include "plugin/ansi_frame.h"
#include "plugin/export_table.h"
#include "plugin/frame.h"

#if defined(_WIN32)
#define VORNELIX_ANSI_CDECL __cdecl
#else
#define VORNELIX_ANSI_CDECL
#endif

#define VORNELIX_ANSI_EXPORT_SIGNATURE                                         \
  (void * /*parent*/, int32_t string_size, char * /*variables*/,               \
   vornelix::plugin::AnsiStackNode **stack_top,                                \
   vornelix::plugin::ExtraParameters *extra)

namespace vornelix::plugin {

using AnsiExportFunction = void(VORNELIX_ANSI_CDECL *)
    VORNELIX_ANSI_EXPORT_SIGNATURE;

struct AnsiExportEntry {
  const char *name;
  AnsiExportFunction function;
};

// The eight, under the names of the Unicode exports and in their order.
constexpr size_t kAnsiExportCount = kExportCount;
extern const AnsiExportEntry kAnsiExports[kAnsiExportCount];

// Looks an export up by name; null if there is none of that name.
AnsiExportFunction FindAnsiExport(const char *name);

} // namespace vornelix::plugin
