#include "encoding/url_encode.h"

#include "encoding/codepage.h"

#include <cstdint>

namespace vornelix::encoding {
namespace {

// The tests of the "C" locale, which admit only ASCII; the process-wide
// locale may be anything while the installer runs.
bool IsAlnum(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

bool IsSpace(uint8_t byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

} // namespace

ByteString UrlEncodeBytes(const ByteString &bytes) {
  size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) {
    ++length;
  }
  ByteString encoded;
  if (length == 0 || length > SIZE_MAX / 4 || !encoded.Reserve(3 * length)) {
    return ByteString();
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    // Appends cannot fail within the reserved room.
    if (IsAlnum(byte) || byte == '-' || byte == '_' || byte == '.') {
      encoded.Append(byte);
    } else if (IsSpace(byte)) {
      encoded.Append('+');
    } else {
      const uint8_t triple[3] = {'%',
                                 static_cast<uint8_t>(kHexDigits[byte >> 4]),
                                 static_cast<uint8_t>(kHexDigits[byte & 0x0F])};
      encoded.Append(triple, 3);
    }
  }
  return encoded;
}

WideString UrlEncode(const WideString &text) {
  return GbkToWide(UrlEncodeBytes(WideToGbk(text)));
}

} // namespace vornelix::encoding
