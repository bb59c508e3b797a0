// The eight exports of the ANSI plug-in (Plugins/x86-ansi), for installers
// built without Unicode, one for each row of plugin/export_list.h. Each
// pops and pushes as its Unicode namesake does (plugin/exports.h), through
// the ANSI frame (plugin/ansi_frame.h):
//
//   GbkToUtf8, Utf8ToGbk, UrlEncode, AES_ECB_128_Encrypt,
//   AES_ECB_128_Decrypt: each popped string is read as text of the ANSI
//     code page, the work is the Unicode export's, and the result comes
//     back in the ANSI code page, or "" where the code page cannot hold it.
//   FindCharPos, rFindCharPos, substr: on the bytes, counting bytes, with
//     matches only at character starts (search/byte_search.h).
//
// Only the DLL (ansi_dll_exports.cpp) gives them their plain exported
// names, which the Unicode exports hold everywhere else; elsewhere each is
// AnsiExport<its body>, reached by name through kAnsiExports.
#pragma once

#include <cstdint>

#include "plugin/ansi_frame.h"
#include "plugin/export_bodies.h"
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

// The ANSI export whose work is Body.
template <void (*Body)(AnsiFrame &)>
void VORNELIX_ANSI_CDECL AnsiExport VORNELIX_ANSI_EXPORT_SIGNATURE {
  RunExport<AnsiFrame, Body>(string_size, stack_top, extra);
}

} // namespace vornelix::plugin
