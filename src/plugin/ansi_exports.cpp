#include "plugin/ansi_exports.h"

#include <cstring>

#include "crypto/aes_exports.h"
#include "encoding/gbk_utf8.h"
#include "encoding/url_encode.h"
#include "search/byte_search.h"

namespace vornelix::plugin {
namespace {

// The work of each export over any frame with PopText, PopNative,
// PopNumber and the three pushes: the text exports see UTF-16 whatever the
// installer holds, the searches see the frame's own units.

template <typename Frame> void GbkToUtf8Work(Frame &frame) {
  const WideString text = frame.PopText();
  frame.PushText(encoding::GbkToUtf8(text));
}

template <typename Frame> void Utf8ToGbkWork(Frame &frame) {
  const WideString carrier = frame.PopText();
  frame.PushText(encoding::Utf8ToGbk(carrier));
}

template <typename Frame> void UrlEncodeWork(Frame &frame) {
  const WideString text = frame.PopText();
  frame.PushText(encoding::UrlEncode(text));
}

template <typename Frame> void EncryptWork(Frame &frame) {
  const WideString text = frame.PopText();
  const WideString key = frame.PopText();
  frame.PushText(crypto::AES_ECB_128_Encrypt(text, key));
}

template <typename Frame> void DecryptWork(Frame &frame) {
  const WideString base64 = frame.PopText();
  const WideString key = frame.PopText();
  frame.PushText(crypto::AES_ECB_128_Decrypt(base64, key));
}

template <typename Frame> void FindWork(Frame &frame) {
  const typename Frame::NativeString haystack = frame.PopNative();
  const typename Frame::NativeString needle = frame.PopNative();
  const int32_t start = frame.PopNumber();
  frame.PushNumber(search::FindCharPos(haystack, needle, start));
}

template <typename Frame> void ReverseFindWork(Frame &frame) {
  const typename Frame::NativeString haystack = frame.PopNative();
  const typename Frame::NativeString needle = frame.PopNative();
  const int32_t start = frame.PopNumber();
  frame.PushNumber(search::rFindCharPos(haystack, needle, start));
}

template <typename Frame> void SubstrWork(Frame &frame) {
  const typename Frame::NativeString text = frame.PopNative();
  const int32_t start = frame.PopNumber();
  const int32_t length = frame.PopNumber();
  frame.PushNative(search::substr(text, start, length));
}

// One export: the frame, and the work only when it got its buffer.
template <void (*Work)(AnsiFrame &)>
void VORNELIX_ANSI_CDECL Run VORNELIX_ANSI_EXPORT_SIGNATURE {
  AnsiFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Work(frame);
  }
}

} // namespace

const AnsiExportEntry kAnsiExports[kAnsiExportCount] = {
    {"GbkToUtf8", &Run<GbkToUtf8Work<AnsiFrame>>},
    {"Utf8ToGbk", &Run<Utf8ToGbkWork<AnsiFrame>>},
    {"UrlEncode", &Run<UrlEncodeWork<AnsiFrame>>},
    {"AES_ECB_128_Encrypt", &Run<EncryptWork<AnsiFrame>>},
    {"AES_ECB_128_Decrypt", &Run<DecryptWork<AnsiFrame>>},
    {"FindCharPos", &Run<FindWork<AnsiFrame>>},
    {"rFindCharPos", &Run<ReverseFindWork<AnsiFrame>>},
    {"substr", &Run<SubstrWork<AnsiFrame>>},
};

AnsiExportFunction FindAnsiExport(const char *name) {
  for (const AnsiExportEntry &entry : kAnsiExports) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.function;
    }
  }
  return nullptr;
}

} // namespace vornelix::plugin
