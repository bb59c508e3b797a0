// The eight exports of the ANSI plug-in (Plugins/x86-ansi), for installers
// built without Unicode, one for each row of plugin/export_list.h. Each
// pops and pushes as its Unicode namesake does (plugin/exports.h), through
// the ANSI frame (plugin/ansi_frame.h):
//
//   the re-encodings, the URL encoding and the two AES exports: each
//     popped string is read as text of the ANSI code page, the work is the
//     Unicode export's, and the result comes back in the ANSI code page,
//     or "" where the code page cannot hold it;
//   the two searches and substr: on the bytes, counting bytes, with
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

// One for each row of the list, made once, in ansi_exports.cpp: the code
// the DLL's plain names run is the code everything else reaches by name.
// A template's name cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VORNELIX_DECLARE_ANSI_EXPORT(name, body, pops, pushes)                 \
  extern template void VORNELIX_ANSI_CDECL AnsiExport<&body<AnsiFrame>>        \
      VORNELIX_ANSI_EXPORT_SIGNATURE;
VORNELIX_EXPORT_LIST(VORNELIX_DECLARE_ANSI_EXPORT)
// NOLINTEND(bugprone-macro-parentheses)
#undef VORNELIX_DECLARE_ANSI_EXPORT

} // namespace vornelix::plugin
