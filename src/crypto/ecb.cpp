// ECB string encryption: one buffer per call, padded or decoded once, then
// transformed block by block in place.
#include "crypto/ecb.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crypto/aes.h"
#include "crypto/base64.h"

namespace vornelix::crypto {
namespace {

// The 16-byte AES key: the key's bytes, then zeros. False, leaving the block
// unused, for an empty key or one of more than 16 bytes.
bool MakeKeyBlock(const ByteString &key, uint8_t (&block)[kAesKeySize]) {
  if (key.empty() || key.size() > kAesKeySize) {
    return false;
  }
  std::memset(block, 0, sizeof block);
  std::memcpy(block, key.data(), key.size());
  return true;
}

} // namespace

ByteString EncryptEcbBase64(const ByteString &plaintext,
                            const ByteString &key) {
  uint8_t key_block[kAesKeySize];
  if (!MakeKeyBlock(key, key_block)) {
    return ByteString();
  }
  const size_t length = plaintext.size();
  const size_t pad = kAesBlockSize - length % kAesBlockSize;
  if (length > UINT32_MAX - pad) {
    return ByteString(); // beyond what the encoder's count can carry
  }
  const size_t padded = length + pad;

  // PKCS#7: p bytes of value p, a whole block of them when the plaintext
  // already ends on a block boundary, so the last byte always tells.
  ByteString message;
  uint8_t padding[kAesBlockSize];
  std::memset(padding, static_cast<int>(pad), sizeof padding);
  if (!message.Reserve(padded) || !message.Append(plaintext.data(), length) ||
      !message.Append(padding, pad)) {
    return ByteString();
  }

  const AES aes(key_block);
  uint8_t *data = message.mutable_data();
  for (size_t offset = 0; offset < padded; offset += kAesBlockSize) {
    aes.Cipher(data + offset);
  }
  return Base64Encode(data, static_cast<uint32_t>(padded));
}

ByteString DecryptEcbBase64(const ByteString &base64, const ByteString &key) {
  uint8_t key_block[kAesKeySize];
  if (!MakeKeyBlock(key, key_block)) {
    return ByteString();
  }
  const size_t text_length = base64.size();
  if (text_length == 0 || text_length % 4 != 0) {
    return ByteString();
  }
  uint8_t *buffer = static_cast<uint8_t *>(std::malloc(text_length));
  if (buffer == nullptr) {
    return ByteString();
  }
  int32_t decoded = 0;
  Base64Decode(base64, buffer, &decoded);
  const size_t count = static_cast<size_t>(decoded);

  // A count off the block grid means a text cut short or stopped early by a
  // foreign character: no encryption produced it, and decrypting the whole
  // blocks before the break would pass a fragment off as the plaintext.
  ByteString plaintext;
  if (count != 0 && count % kAesBlockSize == 0) {
    const AES aes(key_block);
    for (size_t offset = 0; offset < count; offset += kAesBlockSize) {
      aes.InvCipher(buffer + offset);
    }
    // Only the last byte decides, as PKCS#7 padding is not verified: a
    // wrong key is not detected here, by design of the format.
    const uint8_t last = buffer[count - 1];
    const size_t kept =
        last >= 1 && last <= kAesBlockSize ? count - last : count;
    plaintext = ByteString(buffer, kept);
  }
  std::free(buffer);
  return plaintext;
}

} // namespace vornelix::crypto
