// The cipher exports' work between the call frame and the ECB routines: the
// script's UTF-16 text and key become code page 936 bytes, and the result
// bytes become UTF-16 again. The key limit of 16 therefore counts bytes in
// code page 936 (two per Chinese character), not UTF-16 units.
#include "crypto/aes_exports.h"

#include "crypto/ecb.h"
#include "encoding/codepage.h"

namespace vornelix::crypto {
namespace {

using Transform = Result<ByteString> (*)(const ByteString &,
                                         const ByteString &);

WideString RunWithKey(const WideString &data, const WideString &key,
                      Transform transform) {
  const ByteString data_bytes = encoding::WideToGbk(data).value;
  const ByteString key_bytes = encoding::WideToGbk(key).value;
  // No key bytes (an empty or missing key, or one that has no code page 936
  // form): the data goes back as it came, after its trip through the code
  // page, untouched by the cipher.
  if (key_bytes.empty()) {
    return encoding::GbkToWide(data_bytes).value;
  }
  return encoding::GbkToWide(transform(data_bytes, key_bytes).value).value;
}

} // namespace

WideString AES_ECB_128_Encrypt(const WideString &text, const WideString &key) {
  return RunWithKey(text, key, EncryptEcbBase64);
}

WideString AES_ECB_128_Decrypt(const WideString &base64,
                               const WideString &key) {
  return RunWithKey(base64, key, DecryptEcbBase64);
}

} // namespace vornelix::crypto
