// UrlEncodeBytes on arbitrary bytes, against a reference written byte by
// byte from the rules.
//
// Invariants, for the input read up to its first NUL:
// - ASCII letters and digits and "-", "_", "." stay; the six white-space
//   bytes (0x09-0x0D, 0x20) become "+"; every other byte, every byte of 0x80
//   or above among them, becomes "%" and two lower-case hexadecimal digits.
// - So the result is at most three characters a byte, all ASCII, no NUL.
#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "encoding/url_encode.h"
#include "fuzz_input.h"

namespace {

using vornelix::ByteString;
using vornelix::fuzz::Hex;

ByteString ReferenceEncode(const ByteString &input) {
  static const char kDigits[] = "0123456789abcdef";
  ByteString out;
  for (size_t i = 0; i < input.size() && input[i] != 0; ++i) {
    const uint8_t b = input[i];
    const bool stays = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                       (b >= '0' && b <= '9') || b == '-' || b == '_' ||
                       b == '.';
    if (stays) {
      out.Append(b);
    } else if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
      out.Append(static_cast<uint8_t>('+'));
    } else {
      const uint8_t triple[3] = {'%', static_cast<uint8_t>(kDigits[b >> 4]),
                                 static_cast<uint8_t>(kDigits[b & 0xF])};
      out.Append(triple, 3);
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ByteString input(data, size);
  const ByteString encoded = vornelix::encoding::UrlEncodeBytes(input);
  const ByteString expected = ReferenceEncode(input);
  VX_FUZZ_CHECK(encoded == expected, "bytes %s: %s, expected %s",
                Hex(input).c_str(), Hex(encoded).c_str(),
                Hex(expected).c_str());
  return 0;
}
