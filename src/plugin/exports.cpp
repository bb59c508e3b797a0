#include "plugin/exports.h"

#include <cstring>

#include "crypto/aes_exports.h"
#include "encoding/gbk_utf8.h"
#include "encoding/url_encode.h"
#include "search/search.h"

using vornelix::WideString;
using vornelix::plugin::CallFrame;

namespace {

// Each export pops in the order of its documented signature, does its work
// on values, and pushes once. A frame that could not get its work buffer
// has already raised the error flag, and the stack is left as it came.
template <typename Work>
void RunFrame(int32_t string_size, vornelix::plugin::StackNode **stack_top,
              vornelix::plugin::ExtraParameters *extra, Work work) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    work(frame);
  }
}

} // namespace

VORNELIX_EXPORT void VORNELIX_CDECL GbkToUtf8 VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString text = frame.PopText();
    frame.Push(vornelix::encoding::GbkToUtf8(text));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL Utf8ToGbk VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString carrier = frame.PopText();
    frame.Push(vornelix::encoding::Utf8ToGbk(carrier));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL UrlEncode VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString text = frame.PopText();
    frame.Push(vornelix::encoding::UrlEncode(text));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Encrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString text = frame.PopText();
    WideString key = frame.PopText();
    frame.Push(vornelix::crypto::AES_ECB_128_Encrypt(text, key));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Decrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString base64 = frame.PopText();
    WideString key = frame.PopText();
    frame.Push(vornelix::crypto::AES_ECB_128_Decrypt(base64, key));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL FindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString haystack = frame.PopText();
    WideString needle = frame.PopText();
    int32_t start = frame.PopNumber();
    frame.PushNumber(vornelix::search::FindCharPos(haystack, needle, start));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL rFindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString haystack = frame.PopText();
    WideString needle = frame.PopText();
    int32_t start = frame.PopNumber();
    frame.PushNumber(vornelix::search::rFindCharPos(haystack, needle, start));
  });
}

VORNELIX_EXPORT void VORNELIX_CDECL substr VORNELIX_EXPORT_SIGNATURE {
  RunFrame(string_size, stack_top, extra, [](CallFrame &frame) {
    WideString text = frame.PopText();
    int32_t start = frame.PopNumber();
    int32_t length = frame.PopNumber();
    frame.Push(vornelix::search::substr(text, start, length));
  });
}

namespace vornelix::plugin {

const ExportEntry kExports[kExportCount] = {
    {"GbkToUtf8", &::GbkToUtf8},
    {"Utf8ToGbk", &::Utf8ToGbk},
    {"UrlEncode", &::UrlEncode},
    {"AES_ECB_128_Encrypt", &::AES_ECB_128_Encrypt},
    {"AES_ECB_128_Decrypt", &::AES_ECB_128_Decrypt},
    {"FindCharPos", &::FindCharPos},
    {"rFindCharPos", &::rFindCharPos},
    {"substr", &::substr},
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
