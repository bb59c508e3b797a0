#include "plugin/exports.h"

#include <cstring>

#include "plugin/export_bodies.h"

using vornelix::plugin::CallFrame;

namespace {

// A frame that could not get its work buffer has already raised the error
// flag, and the stack is left as it came.
template <void (*Body)(CallFrame &)>
void RunOnFrame(int32_t string_size, vornelix::plugin::StackNode **stack_top,
                vornelix::plugin::ExtraParameters *extra) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Body(frame);
  }
}

} // namespace

VORNELIX_EXPORT void VORNELIX_CDECL GbkToUtf8 VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunGbkToUtf8<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL Utf8ToGbk VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunUtf8ToGbk<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL UrlEncode VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunUrlEncode<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Encrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunAesEcb128Encrypt<CallFrame>>(
      string_size, stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Decrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunAesEcb128Decrypt<CallFrame>>(
      string_size, stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL FindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunFindCharPos<CallFrame>>(string_size,
                                                          stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL rFindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunRFindCharPos<CallFrame>>(string_size,
                                                           stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL substr VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunSubstr<CallFrame>>(string_size, stack_top,
                                                     extra);
}

namespace vornelix::plugin {

namespace {

constexpr bool SameName(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr bool BodiesInTableOrder() {
  for (size_t i = 0; i < kExportCount; ++i) {
    if (!SameName(kExportBodies<CallFrame>[i].name, kExportTable[i].name)) {
      return false;
    }
  }
  return true;
}
static_assert(BodiesInTableOrder(), "kExportBodies out of kExportTable order");

} // namespace

// The functions by hand, the rest from the table: a function under another
// export's row would fail that export's behaviour tests, which call it by
// name.
const ExportEntry kExports[kExportCount] = {
    {kExportTable[0].name, &::GbkToUtf8, &kExportTable[0]},
    {kExportTable[1].name, &::Utf8ToGbk, &kExportTable[1]},
    {kExportTable[2].name, &::UrlEncode, &kExportTable[2]},
    {kExportTable[3].name, &::AES_ECB_128_Encrypt, &kExportTable[3]},
    {kExportTable[4].name, &::AES_ECB_128_Decrypt, &kExportTable[4]},
    {kExportTable[5].name, &::FindCharPos, &kExportTable[5]},
    {kExportTable[6].name, &::rFindCharPos, &kExportTable[6]},
    {kExportTable[7].name, &::substr, &kExportTable[7]},
};

ExportFunction FindExport(const char *name) {
  for (const ExportEntry &entry : kExports) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.function;
    }
  }
  return nullptr;
}

} // namespace vornelix::plugin
