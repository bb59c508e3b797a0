#include "encoding/codepage.h"

#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>

namespace vornelix::encoding {
namespace {

// Longer inputs fail like any other conversion: the platform counts in
// int32_t, and a result may be up to three times the input.
constexpr size_t kMaxInput = INT32_MAX / 4;

template <typename Unit> size_t TextLength(const BasicString<Unit> &text) {
  size_t length = 0;
  while (length < text.size() && text[length] != 0) {
    ++length;
  }
  return length;
}

template <typename In, typename Out>
using Converter = int32_t (*)(const In *, int32_t, Out *, int32_t);

// Measures, then converts into a zero-filled buffer of exactly that size.
// Empty when the input is empty, the conversion fails or memory runs out.
template <typename In, typename Out>
BasicString<Out> Convert(const BasicString<In> &input,
                         Converter<In, Out> convert) {
  size_t length = TextLength(input);
  if (length == 0 || length > kMaxInput) {
    return BasicString<Out>();
  }
  int32_t count = static_cast<int32_t>(length);
  int32_t needed = convert(input.data(), count, nullptr, 0);
  if (needed <= 0) {
    return BasicString<Out>();
  }
  Out *buffer = static_cast<Out *>(
      std::calloc(static_cast<size_t>(needed) + 1, sizeof(Out)));
  if (buffer == nullptr) {
    return BasicString<Out>();
  }
  BasicString<Out> result;
  int32_t written = convert(input.data(), count, buffer, needed);
  if (written > 0) {
    result =
        BasicString<Out>::FromBounded(buffer, static_cast<size_t>(written));
  }
  std::free(buffer);
  return result;
}

} // namespace

ByteString WideToGbk(const WideString &text) {
  return Convert(text, &platform::WideToCp936);
}

WideString GbkToWide(const ByteString &bytes) {
  return Convert(bytes, &platform::Cp936ToWide);
}

ByteString AnsiToUtf8(const ByteString &bytes) {
  return Convert(Convert(bytes, &platform::AnsiToWide), &platform::WideToUtf8);
}

ByteString Utf8ToAnsi(const ByteString &bytes) {
  return Convert(Convert(bytes, &platform::Utf8ToWide), &platform::WideToAnsi);
}

} // namespace vornelix::encoding
