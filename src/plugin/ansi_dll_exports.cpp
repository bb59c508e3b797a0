// The plain exported names of the ANSI plug-in, in its DLL only: in every
// other build these names are the Unicode exports'.
#include "plugin/ansi_exports.h"

#define VORNELIX_DEFINE_ANSI_EXPORT(name, ...)                                 \
  extern "C" __declspec(dllexport) void VORNELIX_CDECL name                    \
  VORNELIX_EXPORT_PARAMETERS(char);                                            \
  extern "C" void VORNELIX_CDECL name VORNELIX_EXPORT_PARAMETERS(char) {       \
    using vornelix::plugin::AnsiFrame;                                         \
    namespace plugin = vornelix::plugin;                                       \
    plugin::AnsiExport<&plugin::Body<AnsiFrame, plugin::work_of::name>>(       \
        nullptr, string_size, nullptr, stack_top, extra);                      \
  }
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_ANSI_EXPORT)
#undef VORNELIX_DEFINE_ANSI_EXPORT
