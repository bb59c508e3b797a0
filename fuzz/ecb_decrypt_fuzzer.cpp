// DecryptEcbBase64 with arbitrary text and key, and the round trip through
// EncryptEcbBase64.
//
// Input: one byte for the key length (0 to 40, so refused keys come up),
// the key, then the text.
//
// Invariants:
// - A key of 0 or more than 16 bytes gives "" from both routines.
// - A text whose length is 0 or not a multiple of 4, or that decodes to a
//   count that is 0 or not a multiple of 16, decrypts to "" (the contract in
//   crypto/ecb.h); ASan sees any block step outside the decoded bytes.
// - Otherwise the result is the decoded count less at most 16 bytes.
// - With a key of 1 to 16 bytes, encrypting the text gives
//   4 * ceil((L + p) / 3) characters and decrypting them gives it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/basic_string.h"
#include "crypto/base64.h"
#include "crypto/ecb.h"
#include "fuzz_input.h"

namespace {

using vornelix::ByteString;
using vornelix::fuzz::Hex;

size_t DecodedCount(const ByteString &text) {
  std::vector<uint8_t> out(3 * text.size() / 4 + 1);
  return vornelix::crypto::Base64Decode(text, out.data()).value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vornelix::fuzz::FuzzInput input(data, size);
  const ByteString key = input.Bytes(input.Byte() % 41);
  const ByteString text = input.Rest();
  const bool key_usable = !key.empty() && key.size() <= 16;

  const ByteString plain = vornelix::crypto::DecryptEcbBase64(text, key).value;
  if (!key_usable || text.empty() || text.size() % 4 != 0) {
    VX_FUZZ_CHECK(plain.empty(), "key %s text %s: decrypted to %s",
                  Hex(key).c_str(), Hex(text).c_str(), Hex(plain).c_str());
  } else {
    const size_t count = DecodedCount(text);
    if (count == 0 || count % 16 != 0) {
      VX_FUZZ_CHECK(plain.empty(),
                    "text %s (%zu bytes decoded): decrypted to %s",
                    Hex(text).c_str(), count, Hex(plain).c_str());
    } else {
      VX_FUZZ_CHECK(plain.size() <= count && plain.size() + 16 >= count,
                    "text %s (%zu bytes decoded): %zu bytes decrypted",
                    Hex(text).c_str(), count, plain.size());
    }
  }

  const ByteString cipher = vornelix::crypto::EncryptEcbBase64(text, key).value;
  if (!key_usable) {
    VX_FUZZ_CHECK(cipher.empty(), "key %s: encrypted to %s", Hex(key).c_str(),
                  Hex(cipher).c_str());
    return 0;
  }
  const size_t padded = text.size() + 16 - text.size() % 16;
  VX_FUZZ_CHECK(cipher.size() == 4 * ((padded + 2) / 3),
                "key %s text %s: %zu characters of cipher text",
                Hex(key).c_str(), Hex(text).c_str(), cipher.size());
  const ByteString back = vornelix::crypto::DecryptEcbBase64(cipher, key).value;
  VX_FUZZ_CHECK(back == text, "key %s text %s: round trip gives %s",
                Hex(key).c_str(), Hex(text).c_str(), Hex(back).c_str());
  return 0;
}
