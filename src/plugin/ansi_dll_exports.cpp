// The plain exported names of the ANSI plug-in, in its DLL only: in every
// other build these names are the Unicode exports'. Each forwards to its
// entry of kAnsiExports, so the table stays the one list of the eight.
#include "plugin/ansi_exports.h"

#define VORNELIX_ANSI_EXPORT(name, index)                                      \
  extern "C" __declspec(                                                       \
      dllexport) void VORNELIX_ANSI_CDECL name VORNELIX_ANSI_EXPORT_SIGNATURE; \
  extern "C" void VORNELIX_ANSI_CDECL name VORNELIX_ANSI_EXPORT_SIGNATURE {    \
    vornelix::plugin::kAnsiExports[index].function(nullptr, string_size,       \
                                                   nullptr, stack_top, extra); \
  }

VORNELIX_ANSI_EXPORT(GbkToUtf8, 0)
VORNELIX_ANSI_EXPORT(Utf8ToGbk, 1)
VORNELIX_ANSI_EXPORT(UrlEncode, 2)
VORNELIX_ANSI_EXPORT(AES_ECB_128_Encrypt, 3)
VORNELIX_ANSI_EXPORT(AES_ECB_128_Decrypt, 4)
VORNELIX_ANSI_EXPORT(FindCharPos, 5)
VORNELIX_ANSI_EXPORT(rFindCharPos, 6)
VORNELIX_ANSI_EXPORT(substr, 7)
