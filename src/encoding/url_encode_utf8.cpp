#include "encoding/url_encode_utf8.h"

#include <cstdint>

namespace vornelix::encoding {
namespace {

bool IsHigh(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsUnreserved(uint32_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
         byte == '_' || byte == '~';
}

// One code point's UTF-8 bytes into `out` (room for four); gives their
// number.
size_t Utf8Bytes(uint32_t code, uint8_t *out) {
  if (code < 0x80) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | code >> 6);
    out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | code >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | code >> 18);
  out[1] = static_cast<uint8_t>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 4;
}

} // namespace

ByteString UrlEncodeUtf8(const char16_t *text, size_t size) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  ByteString encoded;
  // Every unit takes at most nine characters (three bytes), a pair twelve.
  if (size > SIZE_MAX / 16 || !encoded.Reserve(size * 9)) {
    return ByteString();
  }
  for (size_t i = 0; i < size && text[i] != 0; ++i) {
    uint32_t code = text[i];
    if (IsHigh(text[i]) && i + 1 < size && IsLow(text[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      return ByteString();
    }
    uint8_t bytes[4];
    const size_t count = Utf8Bytes(code, bytes);
    for (size_t b = 0; b < count; ++b) {
      const uint8_t escaped[3] = {
          '%', static_cast<uint8_t>(kHexDigits[bytes[b] >> 4]),
          static_cast<uint8_t>(kHexDigits[bytes[b] & 0x0F])};
      // Cannot fail within the reserved room.
      if (IsUnreserved(bytes[b])) {
        encoded.Append(bytes[b]);
      } else {
        encoded.Append(escaped, 3);
      }
    }
  }
  return encoded;
}

} // namespace vornelix::encoding
