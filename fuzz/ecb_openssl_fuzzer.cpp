// Our ECB routines against OpenSSL's libcrypto, an independent AES-128,
// PKCS#7 and Base64.
//
// Input: one byte for the key length (1 to 16), the key, then the data.
//
// Invariants:
// - EncryptEcbBase64(data, key) equals the Base64 (EVP_EncodeBlock) of
//   AES-128-ECB with PKCS#7 padding (EVP_aes_128_ecb) of the data under the
//   key filled up with zeros to 16 bytes.
// - DecryptEcbBase64 of the Base64 of the data cut to whole blocks (taken
//   as cipher text) equals OpenSSL's decryption of those blocks without
//   padding check, less the last n bytes when the last byte n is 1 to 16,
//   and reports bad padding exactly when those blocks do not end in full
//   PKCS#7 padding.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/basic_string.h"
#include "crypto/ecb.h"
#include "fuzz_input.h"

namespace {

using vornelix::ByteString;
using vornelix::fuzz::Hex;

std::vector<uint8_t> OpenSslEcb(bool encrypt, const uint8_t (&key)[16],
                                const ByteString &in, bool padding) {
  EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
  VX_FUZZ_CHECK(context != nullptr, "EVP_CIPHER_CTX_new");
  VX_FUZZ_CHECK(EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key,
                                  nullptr, encrypt ? 1 : 0) == 1,
                "EVP_CipherInit_ex");
  EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0);
  std::vector<uint8_t> out(in.size() + 32);
  int written = 0;
  int last = 0;
  VX_FUZZ_CHECK(EVP_CipherUpdate(context, out.data(), &written, in.data(),
                                 static_cast<int>(in.size())) == 1,
                "EVP_CipherUpdate");
  VX_FUZZ_CHECK(EVP_CipherFinal_ex(context, out.data() + written, &last) == 1,
                "EVP_CipherFinal_ex");
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<size_t>(written + last));
  return out;
}

ByteString OpenSslBase64(const std::vector<uint8_t> &bytes) {
  std::vector<uint8_t> text(4 * ((bytes.size() + 2) / 3) + 1);
  const int length = EVP_EncodeBlock(text.data(), bytes.data(),
                                     static_cast<int>(bytes.size()));
  return ByteString(text.data(), static_cast<size_t>(length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vornelix::fuzz::FuzzInput input(data, size);
  const ByteString key = input.Bytes(1 + input.Byte() % 16);
  const ByteString message = input.Rest();
  if (key.empty()) {
    return 0;
  }
  uint8_t key_block[16] = {};
  std::memcpy(key_block, key.data(), key.size());

  const ByteString ours =
      vornelix::crypto::EncryptEcbBase64(message, key).value;
  const ByteString theirs =
      OpenSslBase64(OpenSslEcb(true, key_block, message, true));
  VX_FUZZ_CHECK(ours == theirs, "key %s data %s: encrypted to %s, OpenSSL %s",
                Hex(key).c_str(), Hex(message).c_str(), Hex(ours).c_str(),
                Hex(theirs).c_str());

  const ByteString blocks(message.data(), message.size() - message.size() % 16);
  if (blocks.empty()) {
    return 0;
  }
  std::vector<uint8_t> raw(blocks.data(), blocks.data() + blocks.size());
  std::vector<uint8_t> expected = OpenSslEcb(false, key_block, blocks, false);
  const uint8_t last = expected.back();
  bool full = last >= 1 && last <= 16;
  for (size_t i = 0; full && i < last; ++i) {
    full = expected[expected.size() - 1 - i] == last;
  }
  if (last >= 1 && last <= 16) {
    expected.resize(expected.size() - last);
  }
  const vornelix::Result<ByteString> decrypted =
      vornelix::crypto::DecryptEcbBase64(OpenSslBase64(raw), key);
  const ByteString &plain = decrypted.value;
  VX_FUZZ_CHECK(decrypted.error == (full ? vornelix::Error::kNone
                                         : vornelix::Error::kBadPadding),
                "key %s cipher blocks %s: error %d, padding %s",
                Hex(key).c_str(), Hex(blocks).c_str(),
                static_cast<int>(decrypted.error), full ? "full" : "not full");
  VX_FUZZ_CHECK(plain == ByteString(expected.data(), expected.size()),
                "key %s cipher blocks %s: decrypted to %s, OpenSSL %s",
                Hex(key).c_str(), Hex(blocks).c_str(), Hex(plain).c_str(),
                Hex(expected.data(), expected.size()).c_str());
  return 0;
}
