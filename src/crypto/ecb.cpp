// ECB string encryption: one buffer per call, padded or decoded once, then
// transformed block by block in place. The key block is cleared as soon as
// the round keys are made from it, the round keys by the AES object's
// destructor, and every buffer that held the plaintext before it is
// released (the strings clear theirs themselves).
#include "crypto/ecb.h"

#include <cstdint>
#include <cstring>

#include "common/heap.h"
#include "common/wipe.h"
#include "crypto/aes.h"
#include "crypto/base64.h"

namespace vornelix::crypto {
namespace {

// The cipher for the 16-byte AES key: the key's bytes, then zeros, for a
// key CheckKey accepts. The key block lives only while the round keys are
// made from it.
class KeyedAes {
public:
  explicit KeyedAes(const ByteString &key) : aes_(Block(key, block_)) {
    Wipe(block_, sizeof block_);
  }
  const AES *operator->() const { return &aes_; }

private:
  static const uint8_t *Block(const ByteString &key,
                              uint8_t (&block)[kAesKeySize]) {
    std::memset(block, 0, sizeof block);
    std::memcpy(block, key.data(), key.size());
    return block;
  }

  uint8_t block_[kAesKeySize];
  const AES aes_;
};

// The full PKCS#7 rule for the last block: p bytes of value p, 1 to 16.
bool PaddedInFull(const uint8_t *data, size_t count) {
  const uint8_t pad = data[count - 1];
  if (pad < 1 || pad > kAesBlockSize) {
    return false;
  }
  for (size_t i = count - pad; i < count; ++i) {
    if (data[i] != pad) {
      return false;
    }
  }
  return true;
}

} // namespace

Error CheckKey(const ByteString &key) {
  if (key.empty()) {
    return Error::kKeyEmpty;
  }
  return key.size() > kAesKeySize ? Error::kKeyTooLong : Error::kNone;
}

Result<ByteString> EncryptEcbBase64(const ByteString &plaintext,
                                    const ByteString &key) {
  // The key's length is the position of both key errors.
  if (const Error key_error = CheckKey(key); key_error != Error::kNone) {
    return Refusal<ByteString>(key_error, key.size());
  }
  const size_t length = plaintext.size();
  const size_t pad = kAesBlockSize - length % kAesBlockSize;
  if (length > UINT32_MAX - pad) {
    // beyond what the encoder's count can carry
    return Refusal<ByteString>(Error::kTooLarge, length);
  }
  const size_t padded = length + pad;

  // PKCS#7: p bytes of value p, a whole block of them when the plaintext
  // already ends on a block boundary, so the last byte always tells.
  ByteString message;
  uint8_t padding[kAesBlockSize];
  std::memset(padding, static_cast<int>(pad), sizeof padding);
  if (!message.Reserve(padded) || !message.Append(plaintext.data(), length) ||
      !message.Append(padding, pad)) {
    return Refusal<ByteString>(Error::kOutOfMemory);
  }

  const KeyedAes aes(key);
  uint8_t *data = message.mutable_data();
  for (size_t offset = 0; offset < padded; offset += kAesBlockSize) {
    aes->Cipher(data + offset);
  }
  Result<ByteString> text;
  text.value = Base64Encode(data, static_cast<uint32_t>(padded));
  if (text.value.empty()) {
    text.error = Error::kOutOfMemory;
  }
  return text;
}

Result<ByteString> DecryptEcbBase64(const ByteString &base64,
                                    const ByteString &key) {
  // The key's length is the position of both key errors.
  if (const Error key_error = CheckKey(key); key_error != Error::kNone) {
    return Refusal<ByteString>(key_error, key.size());
  }
  const size_t text_length = base64.size();
  if (text_length == 0) {
    return Refusal<ByteString>(Error::kCipherBlocks, 0);
  }
  auto *buffer = static_cast<uint8_t *>(heap::Allocate(text_length));
  if (buffer == nullptr) {
    return Refusal<ByteString>(Error::kOutOfMemory);
  }
  // Decoded even when the length alone refuses the text, so that what comes
  // first in it (a foreign character) is what is reported.
  const Result<size_t> decoded = Base64Decode(base64, buffer);
  const size_t count = decoded.value;

  // A count off the block grid means a text cut short or stopped early by a
  // foreign character: no encryption produced it, and decrypting the whole
  // blocks before the break would pass a fragment off as the plaintext.
  if (text_length % 4 != 0 || count == 0 || count % kAesBlockSize != 0) {
    heap::Release(buffer, text_length); // cipher text only: nothing to clear
    return decoded.ok() ? Refusal<ByteString>(Error::kCipherBlocks, count)
                        : Refusal<ByteString>(decoded.error, decoded.position);
  }
  const KeyedAes aes(key);
  for (size_t offset = 0; offset < count; offset += kAesBlockSize) {
    aes->InvCipher(buffer + offset);
  }
  // Only the last byte decides, as PKCS#7 padding is not verified: a
  // wrong key is not detected in the value, by design of the format; the
  // error tells.
  const uint8_t last = buffer[count - 1];
  const size_t kept = last >= 1 && last <= kAesBlockSize ? count - last : count;
  Result<ByteString> plaintext;
  plaintext.value = ByteString(buffer, kept);
  if (kept != 0 && plaintext.value.empty()) {
    plaintext.error = Error::kOutOfMemory;
  } else if (!decoded.ok()) {
    plaintext.error = decoded.error;
    plaintext.position = decoded.position;
  } else if (!PaddedInFull(buffer, count)) {
    plaintext.error = Error::kBadPadding;
    plaintext.position = count;
  }
  heap::WipeAndRelease(buffer, text_length);
  return plaintext;
}

} // namespace vornelix::crypto
