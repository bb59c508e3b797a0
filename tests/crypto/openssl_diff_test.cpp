// Differential test against OpenSSL's libcrypto, host build only: for
// thousands of fixed-seed random plaintexts of 0 to 300 bytes under random
// keys of 1 to 16 bytes, our Base64 text must equal OpenSSL's AES-128-ECB
// with PKCS#7 padding under the key zero-filled to 16 bytes, Base64-encoded
// by EVP_EncodeBlock, and decrypting it must give the plaintext back.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "crypto/bytes.h"
#include "crypto/ecb.h"

namespace vornelix::crypto {
namespace {

using test::Bytes;
using test::Text;
using test::ToHex;

std::string OpenSslEncryptBase64(const std::vector<uint8_t> &plaintext,
                                 std::vector<uint8_t> key) {
  key.resize(16, 0);
  std::vector<uint8_t> cipher(plaintext.size() + 16);
  int written = 0;
  int last = 0;
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  const bool ok =
      ctx != nullptr &&
      EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(),
                         nullptr) == 1 &&
      EVP_EncryptUpdate(ctx, cipher.data(), &written, plaintext.data(),
                        static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, cipher.data() + written, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok)
    return "(OpenSSL failed)";
  std::vector<uint8_t> text(
      4 * ((static_cast<size_t>(written + last) + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(text.data(), cipher.data(), written + last);
  return std::string(text.begin(), text.begin() + length);
}

TEST(OpenSslDiffTest, RandomMessagesAndKeys) {
  test::Random random(0x5eed0301u);
  for (int i = 0; i < 5000; ++i) {
    const std::vector<uint8_t> plaintext = random.Fill(random.Between(0, 300));
    const std::vector<uint8_t> key = random.Fill(random.Between(1, 16));
    const ByteString ours =
        EncryptEcbBase64(Bytes(plaintext), Bytes(key)).value;
    ASSERT_EQ(Text(ours), OpenSslEncryptBase64(plaintext, key))
        << "case " << i << ": key " << ToHex(key) << ", plaintext "
        << ToHex(plaintext);
    ASSERT_EQ(ToHex(DecryptEcbBase64(ours, Bytes(key)).value), ToHex(plaintext))
        << "case " << i << ": key " << ToHex(key);
  }
}

} // namespace
} // namespace vornelix::crypto
