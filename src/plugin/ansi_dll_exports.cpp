// The plain exported names of the ANSI plug-in, in its DLL only: in every
// other build these names are the Unicode exports'.
#include "plugin/ansi_exports.h"

#define VORNELIX_DEFINE_ANSI_EXPORT(name, body, pops, pushes)                  \
  extern "C" __declspec(                                                       \
      dllexport) void VORNELIX_ANSI_CDECL name VORNELIX_ANSI_EXPORT_SIGNATURE; \
  extern "C" void VORNELIX_ANSI_CDECL name VORNELIX_ANSI_EXPORT_SIGNATURE {    \
    using vornelix::plugin::AnsiFrame;                                         \
    vornelix::plugin::AnsiExport<&vornelix::plugin::body<AnsiFrame>>(          \
        nullptr, string_size, nullptr, stack_top, extra);                      \
  }
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_ANSI_EXPORT)
#undef VORNELIX_DEFINE_ANSI_EXPORT
