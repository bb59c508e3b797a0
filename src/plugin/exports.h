// The eight functions an installer script calls by name. Each takes the
// installer's five arguments (parent window, string size, variables,
// stack-top cell, extra parameters), pops its arguments top first, and
// pushes exactly one result:
//
//   GbkToUtf8 text            -> the text's UTF-8 bytes as a string, or ""
//   Utf8ToGbk carrier         -> the text the carrier's bytes spell, or ""
//   UrlEncode text            -> its code page 936 bytes percent-encoded
//   AES_ECB_128_Encrypt text key    -> Base64 cipher text, or ""
//   AES_ECB_128_Decrypt base64 key  -> the plain text, or ""
//   FindCharPos haystack needle start   -> index, or -1
//   rFindCharPos haystack needle start  -> index, or -1
//   substr text start length            -> the piece
//
// The C calling convention is the installer's: the caller pops the five.
#pragma once

#include <cstdint>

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
};

// Every export by name, in a fixed order; the tool and tests go through it.
constexpr int kExportCount = 8;
extern const ExportEntry kExports[kExportCount];

// Looks an export up by name; null if there is none of that name.
ExportFunction FindExport(const char *name);

} // namespace vornelix::plugin
