// The exports of the ANSI plug-in (Plugins/x86-ansi), for installers
// built without Unicode, one for each row of plugin/export_list.h: each
// pops and pushes as its Unicode namesake does, through the ANSI frame
// (plugin/ansi_frame.h). A row of code page 936 bytes reads each string as
// text of the ANSI code page and gives the result back in it, or "" where
// the code page cannot hold it; a row of the frame's own units works on
// the bytes, counting bytes, with matches only at character starts
// (search/byte_search.h).
//
// Only the DLL (ansi_dll_exports.cpp) gives them their plain exported
// names, which the Unicode exports hold everywhere else; elsewhere each is
// AnsiExport<its body>, reached by name through kAnsiExports.
#pragma once

#include <cstdint>

#include "plugin/ansi_frame.h"
#include "plugin/export_bodies.h"
#include "plugin/frame.h"

namespace vornelix::plugin {

using AnsiExportFunction = ExportOf<char>;

// The ANSI export whose work is Run.
template <void (*Run)(AnsiFrame &)>
void VORNELIX_CDECL AnsiExport VORNELIX_EXPORT_PARAMETERS(char) {
  RunExport<AnsiFrame, Run>(string_size, stack_top, extra);
}

// One for each row of the list, made once, in ansi_exports.cpp: the code
// the DLL's plain names run is the code everything else reaches by name.
#define VORNELIX_DECLARE_ANSI_EXPORT(name, ...)                                \
  extern template void VORNELIX_CDECL                                          \
      AnsiExport<&Body<AnsiFrame, work_of::name>>                              \
      VORNELIX_EXPORT_PARAMETERS(char);
VORNELIX_EXPORT_LIST(VORNELIX_DECLARE_ANSI_EXPORT)
#undef VORNELIX_DECLARE_ANSI_EXPORT

} // namespace vornelix::plugin
