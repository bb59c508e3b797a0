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
      const uint16_t found =
          platform::cp936::Encode(static_cast<char16_t>(unit));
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

void MakeKeyBlock(const ByteString &key,
                  uint8_t (&block)[crypto::kAesKeySize]) {
  std::memset(block, 0, sizeof block);
  std::memcpy(block, key.data(), key.size());
}

// Copies the eight bytes at `in` to `out` and counts how many of them, from
// the first, are ASCII other than NUL (the first high-bit byte or the first
// NUL stops the count; a zero byte's borrow can mark only bytes after it).
inline size_t CopyAscii8(const uint8_t *in, uint8_t *out) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "the first byte low");
  constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  uint64_t word;
  std::memcpy(&word, in, 8);
  std::memcpy(out, &word, 8);
  const uint64_t stop = (word & kHigh) | ((word - kLow) & ~word & kHigh);
  return stop == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(stop)) >> 3;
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
      const size_t ascii = CopyAscii8(text + i, put);
      i += ascii;
      put += ascii;
      if (ascii == 8) {
        continue;
      }
    } else if (text[i] != 0 && text[i] < 0x80) {
      *put++ = text[i++];
      continue;
    }
    const uint8_t lead = text[i];
    uint32_t unit;
    if (lead >= 0xE0 && lead <= 0xEF) {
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
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (count - i < 2 || (text[i + 1] & 0xC0) != 0x80) {
        return -1;
      }
      unit = (lead & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu);
      i += 2;
    } else {
      // NUL, four-byte forms (a surrogate pair, which code page 936 cannot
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
// piece of the stack: the count of bytes taken, all but a lead byte at the
// end when `more` follow; kRefused where the plain path has something to
// say.
constexpr size_t kRefused = static_cast<size_t>(-1);

size_t GbkToUtf8(const uint8_t *bytes, size_t count, bool more,
                 std::string *text) {
  const Tables &tables = TheTables();
  constexpr size_t kPiece = 1 << 14;
  uint8_t piece[3 * kPiece + 8];
  size_t taken = kRefused;
  size_t i = 0;
  while (i < count) {
    uint8_t *put = piece;
    const size_t end = count - i > kPiece ? i + kPiece : count;
    bool stop = false;
    while (i < end) {
      if (end - i >= 8) {
        const size_t ascii = CopyAscii8(bytes + i, put);
        i += ascii;
        put += ascii;
        if (ascii == 8) {
          continue;
        }
      }
      const uint8_t byte = bytes[i];
      uint32_t unit;
      if (platform::cp936::IsLead(byte)) {
        // A code cut at the piece's end is finished here; one cut at the
        // end of what there is waits for its trail byte, or is refused.
        if (i + 1 == count) {
          stop = true;
          taken = more ? i : kRefused;
          break;
        }
        unit = tables.pair[byte << 8 | bytes[i + 1]];
        i += 2;
      } else {
        unit = tables.single[byte];
        ++i;
      }
      if (unit == 0) {
        stop = true;
        break;
      }
      put = PutUtf8(put, unit);
    }
    text->append(reinterpret_cast<const char *>(piece),
                 static_cast<size_t>(put - piece));
    if (stop) {
      Wipe(piece, sizeof piece);
      return taken;
    }
  }
  Wipe(piece, sizeof piece);
  return count;
}

} // namespace

bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64) {
  const size_t count = text.size();
  if (count > UINT32_MAX - crypto::kAesBlockSize) {
    return false; // the plain path says it is too large
  }
  const auto *utf8 = reinterpret_cast<const uint8_t *>(text.data());
  uint8_t key_block[crypto::kAesKeySize];
  MakeKeyBlock(key, key_block);
  const crypto::AES aes(key_block);
  Wipe(key_block, sizeof key_block);
  // Pieces of whole blocks and whole Base64 groups; the bytes of a piece
  // that make neither wait at the front for the next.
  constexpr size_t kPiece = 3 * (1 << 14);
  static_assert(kPiece % (3 * crypto::kAesBlockSize) == 0, "whole groups");
  uint8_t gbk[kPiece + 2 * crypto::kAesBlockSize];
  size_t held = 0;
  size_t at = 0;
  bool whole = true;
  base64->clear();
  base64->reserve(4 * ((count + crypto::kAesBlockSize + 2) / 3) + 1);
  for (bool last = false; whole && !last;) {
    // No character takes more bytes in code page 936 than in UTF-8, so the
    // slice fits the room; it ends where a character starts.
    size_t end = count - at > kPiece - held ? at + kPiece - held : count;
    while (end < count && (utf8[end] & 0xC0) == 0x80) {
      --end;
    }
    const ptrdiff_t got = Utf8ToGbk(utf8 + at, end - at, gbk + held);
    if (got < 0) {
      whole = false;
      break;
    }
    held += static_cast<size_t>(got);
    at = end;
    last = at == count;
    size_t ready =
        held / (3 * crypto::kAesBlockSize) * (3 * crypto::kAesBlockSize);
    if (last) {
      // PKCS#7, as crypto::EncryptEcbBase64 pads.
      const size_t pad = crypto::kAesBlockSize - held % crypto::kAesBlockSize;
      std::memset(gbk + held, static_cast<int>(pad), pad);
      held += pad;
      ready = held;
    }
    for (size_t offset = 0; offset < ready; offset += crypto::kAesBlockSize) {
      aes.Cipher(gbk + offset);
    }
    if (ready > 0) {
      const ByteString piece =
          crypto::Base64Encode(gbk, static_cast<uint32_t>(ready));
      whole = !piece.empty();
      base64->append(reinterpret_cast<const char *>(piece.data()),
                     piece.size());
    }
    std::memmove(gbk, gbk + ready, held - ready);
    held -= ready;
  }
  Wipe(gbk, sizeof gbk);
  return whole;
}

bool FastDecrypt(const std::string &base64, const ByteString &key,
                 std::string *text) {
  const size_t count = base64.size();
  if (count == 0 || count % 4 != 0 || count / 4 * 3 > INT32_MAX) {
    return false;
  }
  uint8_t key_block[crypto::kAesKeySize];
  MakeKeyBlock(key, key_block);
  const crypto::AES aes(key_block);
  Wipe(key_block, sizeof key_block);
  // Pieces of whole Base64 groups that decode to whole blocks; a lead byte
  // cut off at a piece's end waits at the front for its trail byte.
  constexpr size_t kPiece = 4 * (1 << 14);
  static_assert(kPiece / 4 * 3 % crypto::kAesBlockSize == 0, "whole blocks");
  uint8_t plain[1 + kPiece / 4 * 3];
  size_t carried = 0;
  size_t decoded = 0;
  bool whole = true;
  text->clear();
  text->reserve(count / 4 * 3 + count / 8 + 1);
  for (size_t offset = 0; whole && offset < count; offset += kPiece) {
    const size_t size = count - offset < kPiece ? count - offset : kPiece;
    const bool last = offset + size == count;
    const ByteString piece(
        reinterpret_cast<const uint8_t *>(base64.data()) + offset, size);
    const Result<size_t> got = crypto::Base64Decode(piece, plain + carried);
    decoded += got.value;
    // Strict Base64 (only the last piece may pad) of whole blocks.
    whole = piece.size() == size && got.ok() &&
            (last || got.value == size / 4 * 3) && got.value != 0 &&
            got.value % crypto::kAesBlockSize == 0;
    if (!whole) {
      break;
    }
    for (size_t at = 0; at < got.value; at += crypto::kAesBlockSize) {
      aes.InvCipher(plain + carried + at);
    }
    size_t length = carried + got.value;
    if (last) {
      // Full PKCS#7 padding, or the plain path names a wrong key.
      const uint8_t pad = plain[length - 1];
      whole = pad >= 1 && pad <= crypto::kAesBlockSize;
      for (size_t i = length - (whole ? pad : 0); whole && i < length; ++i) {
        whole = plain[i] == pad;
      }
      length -= whole ? pad : 0;
    }
    const size_t taken =
        whole ? GbkToUtf8(plain, length, !last, text) : kRefused;
    whole = taken != kRefused;
    carried = whole ? length - taken : 0;
    if (carried > 0) {
      plain[0] = plain[taken];
    }
  }
  Wipe(plain, sizeof plain);
  if (!whole) {
    WipeString(text);
  }
  return whole && decoded != 0;
}

} // namespace vornelix::cli
