// One pass per stage: UTF-8 to code page 936 bytes, the blocks in place,
// Base64 in pieces that stay in the cache; and the reverse. The tables are
// the host stand-in's, reduced to what the one-pass loops need: a code for
// each unit that converts and reads back as itself, a unit for each code
// that reads as a character.
#include "fast_cipher.h"

#include <cstdlib>
#include <cstring>

#include "common/result.h"
#include "common/wipe.h"
#include "crypto/aes.h"
#include "crypto/base64.h"
#include "platform/host/cp936_table.h"
#include "secret.h"

namespace vornelix::cli {
namespace {

bool IsSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// What the strict converter refuses as a single byte: a private-use unit
// (0xFF reads as U+F8F5 only for round trips), or none at all.
bool SingleReads(char16_t unit) {
  return unit != 0 && !(unit >= 0xE000 && unit <= 0xF8FF);
}

struct Tables {
  // The code of each unit whose code reads back as that unit; 0 for the
  // rest (no code, a best-fit substitute, a surrogate, NUL).
  uint16_t code[0x10000];
  // The unit of each two-byte code lead << 8 | trail; 0 where it is none.
  char16_t pair[0x10000];
  // The unit of each byte that is no lead byte, 0 where the strict
  // converter refuses it (NUL included); lead bytes 0.
  char16_t single[0x100];

  Tables() : code(), pair(), single() {
    for (unsigned byte = 0; byte < 0x100; ++byte) {
      const char16_t unit =
          platform::cp936::DecodeSingle(static_cast<uint8_t>(byte));
      if (!platform::cp936::IsLead(static_cast<uint8_t>(byte)) &&
          SingleReads(unit) && !IsSurrogate(unit)) {
        single[byte] = unit;
      }
    }
    for (unsigned lead = platform::cp936::kFirstLead;
         lead <= platform::cp936::kLastLead; ++lead) {
      for (unsigned trail = 0; trail < 0x100; ++trail) {
        const char16_t unit = platform::cp936::DecodeDouble(
            static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
        pair[lead << 8 | trail] = IsSurrogate(unit) ? 0 : unit;
      }
    }
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
      if (IsSurrogate(unit)) {
        continue;
      }
      const uint16_t found = platform::cp936::Encode(static_cast<char16_t>(unit));
      const char16_t back = found == 0      ? 0
                            : found < 0x100 ? single[found]
                                            : pair[found];
      if (back == unit) {
        code[unit] = found;
      }
    }
  }
};

const Tables &TheTables() {
  static const Tables tables;
  return tables;
}

void MakeKeyBlock(const ByteString &key, uint8_t (&block)[crypto::kAesKeySize]) {
  std::memset(block, 0, sizeof block);
  std::memcpy(block, key.data(), key.size());
}

// Eight ASCII bytes, none of them NUL.
bool PlainAscii(uint64_t word) {
  constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  return (word & kHigh) == 0 && ((word - kLow) & ~word & kHigh) == 0;
}

// UTF-8 text[0..count) to code page 936 at out (count bytes at most: no
// character takes more bytes there than in UTF-8); the length, or -1 where
// the plain path has something to say.
ptrdiff_t Utf8ToGbk(const uint8_t *text, size_t count, uint8_t *out) {
  const uint16_t *codes = TheTables().code;
  uint8_t *put = out;
  size_t i = 0;
  while (i < count) {
    if (count - i >= 8) {
      uint64_t word;
      std::memcpy(&word, text + i, 8);
      if (PlainAscii(word)) {
        std::memcpy(put, &word, 8);
        put += 8;
        i += 8;
        continue;
      }
    }
    const uint8_t lead = text[i];
    uint32_t unit;
    if (lead < 0x80) {
      if (lead == 0) {
        return -1;
      }
      *put++ = lead;
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (count - i < 2 || (text[i + 1] & 0xC0) != 0x80) {
        return -1;
      }
      unit = (lead & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu);
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (count - i < 3 || (text[i + 1] & 0xC0) != 0x80 ||
          (text[i + 2] & 0xC0) != 0x80) {
        return -1;
      }
      unit = (lead & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 |
             (text[i + 2] & 0x3Fu);
      // Overlong forms and surrogates: neither is UTF-8.
      if (unit < 0x800 || IsSurrogate(unit)) {
        return -1;
      }
      i += 3;
    } else {
      // Four-byte forms (a surrogate pair, which code page 936 cannot
      // hold) and bytes that start no sequence.
      return -1;
    }
    const uint16_t code = codes[unit];
    if (code == 0) {
      return -1;
    }
    if (code > 0xFF) {
      *put++ = static_cast<uint8_t>(code >> 8);
    }
    *put++ = static_cast<uint8_t>(code);
  }
  return put - out;
}

// The UTF-8 form of one unit that is no surrogate.
inline uint8_t *PutUtf8(uint8_t *out, uint32_t unit) {
  if (unit < 0x80) {
    *out++ = static_cast<uint8_t>(unit);
  } else if (unit < 0x800) {
    *out++ = static_cast<uint8_t>(0xC0 | unit >> 6);
    *out++ = static_cast<uint8_t>(0x80 | (unit & 0x3F));
  } else {
    *out++ = static_cast<uint8_t>(0xE0 | unit >> 12);
    *out++ = static_cast<uint8_t>(0x80 | (unit >> 6 & 0x3F));
    *out++ = static_cast<uint8_t>(0x80 | (unit & 0x3F));
  }
  return out;
}

// Code page 936 bytes[0..count) appended to `*text` as UTF-8, through a
// piece of the stack; false where the plain path has something to say.
bool GbkToUtf8(const uint8_t *bytes, size_t count, std::string *text) {
  const Tables &tables = TheTables();
  constexpr size_t kPiece = 1 << 14;
  uint8_t piece[3 * kPiece + 8];
  bool whole = true;
  size_t i = 0;
  while (whole && i < count) {
    uint8_t *put = piece;
    const size_t end = count - i > kPiece ? i + kPiece : count;
    while (i < end) {
      if (end - i >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (PlainAscii(word)) {
          std::memcpy(put, &word, 8);
          put += 8;
          i += 8;
          continue;
        }
      }
      const uint8_t byte = bytes[i];
      uint32_t unit;
      if (platform::cp936::IsLead(byte)) {
        // A code cut at the piece's end is finished here; it cannot be cut
        // at the text's end.
        if (i + 1 == count) {
          whole = false;
          break;
        }
        unit = tables.pair[byte << 8 | bytes[i + 1]];
        i += 2;
      } else {
        unit = tables.single[byte];
        ++i;
      }
      if (unit == 0) {
        whole = false;
        break;
      }
      put = PutUtf8(put, unit);
    }
    text->append(reinterpret_cast<const char *>(piece),
                 static_cast<size_t>(put - piece));
  }
  Wipe(piece, sizeof piece);
  return whole;
}

} // namespace

bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64) {
  const size_t count = text.size();
  if (count > UINT32_MAX - crypto::kAesBlockSize) {
    return false; // the plain path says it is too large
  }
  auto *gbk = static_cast<uint8_t *>(std::malloc(count + crypto::kAesBlockSize));
  if (gbk == nullptr) {
    return false;
  }
  const ptrdiff_t length =
      Utf8ToGbk(reinterpret_cast<const uint8_t *>(text.data()), count, gbk);
  if (length < 0) {
    Wipe(gbk, count);
    std::free(gbk);
    return false;
  }
  // PKCS#7, as crypto::EncryptEcbBase64 pads.
  const size_t pad = crypto::kAesBlockSize - static_cast<size_t>(length) %
                                                 crypto::kAesBlockSize;
  std::memset(gbk + length, static_cast<int>(pad), pad);
  const size_t padded = static_cast<size_t>(length) + pad;
  {
    uint8_t key_block[crypto::kAesKeySize];
    MakeKeyBlock(key, key_block);
    const crypto::AES aes(key_block);
    Wipe(key_block, sizeof key_block);
    for (size_t offset = 0; offset < padded; offset += crypto::kAesBlockSize) {
      aes.Cipher(gbk + offset);
    }
  }
  // Every byte up to `padded` is cipher text now; nothing beyond it was
  // written.
  base64->clear();
  base64->reserve(4 * ((padded + 2) / 3) + 1);
  constexpr size_t kPiece = 3 * (1 << 14);
  bool encoded = true;
  for (size_t offset = 0; encoded && offset < padded; offset += kPiece) {
    const size_t size = padded - offset < kPiece ? padded - offset : kPiece;
    const ByteString piece =
        crypto::Base64Encode(gbk + offset, static_cast<uint32_t>(size));
    encoded = !piece.empty();
    base64->append(reinterpret_cast<const char *>(piece.data()), piece.size());
  }
  std::free(gbk);
  return encoded;
}

bool FastDecrypt(const std::string &base64, const ByteString &key,
                 std::string *text) {
  const size_t count = base64.size();
  if (count == 0 || count % 4 != 0 || count / 4 * 3 > INT32_MAX) {
    return false;
  }
  auto *plain = static_cast<uint8_t *>(std::malloc(count / 4 * 3));
  if (plain == nullptr) {
    return false;
  }
  // Strict Base64 in pieces of whole groups; only the last may pad.
  constexpr size_t kPiece = 4 * (1 << 14);
  size_t decoded = 0;
  bool strict = true;
  for (size_t offset = 0; strict && offset < count; offset += kPiece) {
    const size_t size = count - offset < kPiece ? count - offset : kPiece;
    const ByteString piece(
        reinterpret_cast<const uint8_t *>(base64.data()) + offset, size);
    const Result<size_t> got = crypto::Base64Decode(piece, plain + decoded);
    strict = piece.size() == size && got.ok() &&
             (offset + size == count || got.value == size / 4 * 3);
    decoded += got.value;
  }
  bool whole = strict && decoded != 0 && decoded % crypto::kAesBlockSize == 0;
  if (whole) {
    uint8_t key_block[crypto::kAesKeySize];
    MakeKeyBlock(key, key_block);
    const crypto::AES aes(key_block);
    Wipe(key_block, sizeof key_block);
    for (size_t offset = 0; offset < decoded; offset += crypto::kAesBlockSize) {
      aes.InvCipher(plain + offset);
    }
    // Full PKCS#7 padding, or the plain path names a wrong key.
    const uint8_t pad = plain[decoded - 1];
    whole = pad >= 1 && pad <= crypto::kAesBlockSize;
    for (size_t i = decoded - (whole ? pad : 0); whole && i < decoded; ++i) {
      whole = plain[i] == pad;
    }
    if (whole) {
      const size_t kept = decoded - pad;
      text->clear();
      text->reserve(kept + kept / 2 + 1);
      whole = GbkToUtf8(plain, kept, text);
      if (!whole) {
        WipeString(text);
      }
    }
  }
  Wipe(plain, decoded);
  std::free(plain);
  return whole;
}

} // namespace vornelix::cli
