#include "encoding/codepage.h"

#include "platform/platform.h"

#include <cstdint>
#include <cstring>

namespace vornelix::encoding {
namespace {

// Longer inputs fail like any other conversion: the platform counts in
// int32_t, and a result may be up to three times the input.
constexpr size_t kMaxInput = INT32_MAX / 4;

size_t TextLength(const uint8_t *bytes, size_t size) {
  const void *nul = std::memchr(bytes, 0, size);
  return nul != nullptr
             ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - bytes)
             : size;
}

size_t TextLength(const char16_t *units, size_t size) {
  size_t length = 0;
  while (length < size && units[length] != 0) {
    ++length;
  }
  return length;
}

// A converter of the platform that replaces what it cannot convert, in the
// shape of the strict ones: with room for the worst case it fails only on
// an empty input, which Convert never passes.
template <typename In, typename Out> struct Replacing {
  int32_t (*convert)(const In *, int32_t, Out *, int32_t);

  Result<int32_t> operator()(const In *input, int32_t count, Out *out,
                             int32_t capacity) const {
    const int32_t written = convert(input, count, out, capacity);
    return written > 0 ? Result<int32_t>{written}
                       : Refusal<int32_t>(Error::kNoRoom);
  }
};

// Each conversion in one pass, into a result with room for the worst case
// (`per_unit` output units for each input unit), which then gives back the
// room it did not use. The input ends at its first NUL; no code page here
// makes a NUL of anything else, so the result holds none.
template <typename Out, typename In, typename Converter>
Result<BasicString<Out>> Convert(const In *input, size_t size,
                                 Converter convert, size_t per_unit) {
  const size_t length = TextLength(input, size);
  if (length == 0) {
    return {};
  }
  if (length > kMaxInput) {
    return Refusal<BasicString<Out>>(Error::kTooLarge, length);
  }
  Result<BasicString<Out>> result;
  const size_t room = per_unit * length;
  if (!result.value.Resize(room)) {
    return Refusal<BasicString<Out>>(Error::kOutOfMemory);
  }
  const Result<int32_t> written =
      convert(input, static_cast<int32_t>(length), result.value.mutable_data(),
              static_cast<int32_t>(room));
  if (!written.ok()) {
    return Refusal<BasicString<Out>>(written.error, written.position);
  }
  result.value.Resize(static_cast<size_t>(written.value)); // smaller: no fail
  result.value.ShrinkToFit();
  return result;
}

template <typename Out, typename In, typename Converter>
Result<BasicString<Out>> Convert(const BasicString<In> &input,
                                 Converter convert, size_t per_unit) {
  return Convert<Out>(input.data(), input.size(), convert, per_unit);
}

// The worst cases. Code page 936 takes at most two bytes for a unit and
// gives at most one unit for a byte. The ANSI code page may be a
// double-byte one or UTF-8, so a unit may take up to three bytes there; a
// byte of either gives at most one unit. UTF-8 takes at most three bytes
// for a unit (four for a surrogate pair) and gives at most one unit for a
// byte.
constexpr size_t kGbkPerUnit = 2;
constexpr size_t kAnsiPerUnit = 3;
constexpr size_t kUtf8PerUnit = 3;
constexpr size_t kUnitsPerByte = 1;

} // namespace

Result<ByteString> WideToGbk(const char16_t *text, size_t size) {
  return Convert<uint8_t>(text, size, &platform::WideToCp936, kGbkPerUnit);
}

Result<ByteString> WideToGbk(const WideString &text) {
  return WideToGbk(text.data(), text.size());
}

Result<WideString> GbkToWide(const ByteString &bytes) {
  return Convert<char16_t>(bytes, &platform::Cp936ToWide, kUnitsPerByte);
}

ByteString AnsiToUtf8(const ByteString &bytes) {
  const Result<WideString> wide = Convert<char16_t>(
      bytes, Replacing<uint8_t, char16_t>{&platform::AnsiToWide},
      kUnitsPerByte);
  return Convert<uint8_t>(wide.value,
                          Replacing<char16_t, uint8_t>{&platform::WideToUtf8},
                          kUtf8PerUnit)
      .value;
}

bool AnsiIsGbk() {
  return platform::AnsiCodePageIs936();
}

Result<WideString> AnsiToText(const ByteString &bytes) {
  return Convert<char16_t>(bytes, &platform::AnsiToWideStrict, kUnitsPerByte);
}

Result<ByteString> TextToAnsi(const WideString &text) {
  return Convert<uint8_t>(text, &platform::WideToAnsiExact, kAnsiPerUnit);
}

// Code page 936 text up to its first NUL, checked and copied. Bytes that
// are not text are refused with `not_text`, or with the reading's own
// reason when that is kNone.
Result<ByteString> CheckedGbk(const uint8_t *bytes, size_t size,
                              Error not_text) {
  const size_t length = TextLength(bytes, size);
  if (length > kMaxInput) {
    return Refusal<ByteString>(Error::kTooLarge, length);
  }
  // Measured only: no output is written.
  const Result<int32_t> read =
      platform::Cp936ToWide(bytes, static_cast<int32_t>(length), nullptr, 0);
  if (!read.ok()) {
    return Refusal<ByteString>(not_text == Error::kNone ? read.error : not_text,
                               read.position);
  }
  Result<ByteString> copy{ByteString(bytes, length)};
  if (copy.value.size() != length) {
    return Refusal<ByteString>(Error::kOutOfMemory);
  }
  return copy;
}

Result<ByteString> AnsiToGbk(const uint8_t *bytes, size_t size) {
  if (platform::AnsiCodePageIs936()) {
    return CheckedGbk(bytes, size, Error::kNotAnsiText);
  }
  const Result<WideString> text = Convert<char16_t>(
      bytes, size, &platform::AnsiToWideStrict, kUnitsPerByte);
  return text.ok() ? WideToGbk(text.value)
                   : Refusal<ByteString>(text.error, text.position);
}

Result<ByteString> AnsiToGbk(const ByteString &bytes) {
  return AnsiToGbk(bytes.data(), bytes.size());
}

Result<ByteString> GbkToAnsi(const ByteString &gbk) {
  if (platform::AnsiCodePageIs936()) {
    return CheckedGbk(gbk.data(), gbk.size(), Error::kNone);
  }
  const Result<WideString> text = GbkToWide(gbk);
  return text.ok() ? TextToAnsi(text.value)
                   : Refusal<ByteString>(text.error, text.position);
}

ByteString Utf8ToAnsi(const ByteString &bytes) {
  const Result<WideString> wide = Convert<char16_t>(
      bytes, Replacing<uint8_t, char16_t>{&platform::Utf8ToWide},
      kUnitsPerByte);
  return Convert<uint8_t>(wide.value,
                          Replacing<char16_t, uint8_t>{&platform::WideToAnsi},
                          kAnsiPerUnit)
      .value;
}

} // namespace vornelix::encoding
