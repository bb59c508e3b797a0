// One pass per stage: UTF-8 to code page 936 bytes, the blocks in place,
// Base64 in pieces that stay in the cache; and the reverse. The tables are
// the host stand-in's, reduced to what the one-pass loops need: a code for
// each unit that converts and reads back as itself, a unit for each code
// that reads as a character.
#include "fast_cipher.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "common/result.h"
#include "common/wipe.h"
#include "crypto/aes.h"
#include "crypto/base64.h"
#include "platform/platform.h"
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
  // Whether each byte opens a two-byte code.
  bool lead[0x100];

  Tables() : code(), pair(), single(), lead() {
    for (unsigned byte = 0; byte < 0x100; ++byte) {
      lead[byte] = platform::IsCp936LeadByte(static_cast<uint8_t>(byte));
      const char16_t unit =
          platform::Cp936UnitOfByte(static_cast<uint8_t>(byte));
      if (!lead[byte] && SingleReads(unit) && !IsSurrogate(unit)) {
        single[byte] = unit;
      }
    }
    for (unsigned first = 0; first < 0x100; ++first) {
      for (unsigned trail = 0; lead[first] && trail < 0x100; ++trail) {
        const char16_t unit = platform::Cp936UnitOfPair(
            static_cast<uint8_t>(first), static_cast<uint8_t>(trail));
        pair[first << 8 | trail] = IsSurrogate(unit) ? 0 : unit;
      }
    }
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
      if (IsSurrogate(unit)) {
        continue;
      }
      const uint16_t found =
          platform::Cp936CodeOfUnit(static_cast<char16_t>(unit));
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
      if (tables.lead[byte]) {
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

// Runs work(0) .. work(parts - 1) at once, all but the first on threads of
// their own; a part that can have no thread runs on this one.
template <typename Work> void RunParts(size_t parts, const Work &work) {
  std::vector<std::thread> threads;
  threads.reserve(parts);
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(work, part);
    } catch (const std::system_error &) {
      work(part);
    }
  }
  work(0);
  for (std::thread &thread : threads) {
    thread.join();
  }
}

// Part `part` of `parts` of [0, count): the bounds are as even as can be,
// whole numbers of `unit`.
size_t PartStart(size_t count, size_t unit, size_t part, size_t parts) {
  const size_t units = (count + unit - 1) / unit;
  const size_t start =
      static_cast<size_t>(static_cast<uint64_t>(units) * part / parts) * unit;
  return start < count ? start : count;
}

} // namespace

size_t EncryptParts(size_t count) {
  // Below this a thread costs more than its share of the work saves; the
  // pipeline a user would run instead has two processes, so two cores are
  // the common case and four leave the rest of a build machine alone.
  constexpr size_t kPerThread = 1 << 18;
  const size_t cores = std::thread::hardware_concurrency();
  size_t parts = count / kPerThread;
  parts = parts < cores ? parts : cores;
  parts = parts < 4 ? parts : 4;
  return parts > 0 ? parts : 1;
}

bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64) {
  return FastEncrypt(text, key, base64, EncryptParts(text.size()));
}

bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64, size_t parts) {
  const size_t count = text.size();
  if (count > UINT32_MAX - crypto::kAesBlockSize) {
    return false; // the plain path says it is too large
  }
  parts = parts > 0 ? parts : 1;
  const auto *utf8 = reinterpret_cast<const uint8_t *>(text.data());
  uint8_t key_block[crypto::kAesKeySize];
  MakeKeyBlock(key, key_block);
  const crypto::AES aes(key_block);
  Wipe(key_block, sizeof key_block);

  // Each part converts a range of the text that starts and ends between
  // characters; UTF-8 is UTF-8 exactly when each such range is, so the
  // parts refuse exactly what the whole would. No character takes more
  // bytes in code page 936 than in UTF-8, so a range's bytes go to the
  // same place in `gbk` and fit there; then they close up, in order.
  // Left uninitialised, so that each part's first touch of its pages is its
  // own, on its own core.
  const size_t room = count + crypto::kAesBlockSize;
  const std::unique_ptr<uint8_t[]> gbk(new uint8_t[room]);
  uint8_t *bytes = gbk.get();
  struct Wiped {
    uint8_t *bytes;
    size_t size;
    ~Wiped() { Wipe(bytes, size); }
  } const gbk_wiped{bytes, room};
  std::vector<size_t> starts(parts + 1, count);
  std::vector<ptrdiff_t> got(parts);
  starts[0] = 0;
  for (size_t part = 1; part < parts; ++part) {
    size_t start = PartStart(count, 1, part, parts);
    start = start > starts[part - 1] ? start : starts[part - 1];
    while (start > starts[part - 1] && (utf8[start] & 0xC0) == 0x80) {
      --start;
    }
    starts[part] = start;
  }
  // The cipher text's room, at most 4 * ceil(room / 3) characters, is
  // made ready beside the conversion when there are threads for it.
  constexpr size_t kGroup = 3 * crypto::kAesBlockSize;
  base64->clear();
  const auto make_room = [&](size_t characters) {
    base64->reserve(characters + 1);
    base64->resize(characters);
  };
  RunParts(parts > 1 ? parts + 1 : 1, [&](size_t part) {
    if (part == parts) {
      make_room(4 * ((room + 2) / 3));
      return;
    }
    got[part] = Utf8ToGbk(utf8 + starts[part], starts[part + 1] - starts[part],
                          bytes + starts[part]);
  });
  size_t held = 0;
  for (size_t part = 0; part < parts; ++part) {
    if (got[part] < 0) {
      *base64 = std::string();
      return false;
    }
    std::memmove(bytes + held, bytes + starts[part],
                 static_cast<size_t>(got[part]));
    held += static_cast<size_t>(got[part]);
  }
  // PKCS#7, as crypto::EncryptEcbBase64 pads.
  const size_t pad = crypto::kAesBlockSize - held % crypto::kAesBlockSize;
  std::memset(bytes + held, static_cast<int>(pad), pad);
  held += pad;

  // Sixteen-byte blocks and three-byte Base64 groups meet every 48 bytes,
  // and each block is enciphered on its own: the parts take ranges of whole
  // 48-byte groups, each writing its characters to their place. A range
  // goes in pieces that stay in the cache.
  constexpr size_t kPiece = kGroup * (1 << 10);
  if (parts == 1) {
    make_room(4 * ((held + 2) / 3));
  } else {
    base64->resize(4 * ((held + 2) / 3));
  }
  char *characters = &(*base64)[0];
  std::vector<uint8_t> failed(parts);
  RunParts(parts, [&](size_t part) {
    const size_t end = PartStart(held, kGroup, part + 1, parts);
    for (size_t at = PartStart(held, kGroup, part, parts); at < end;
         at += kPiece) {
      const size_t size = end - at < kPiece ? end - at : kPiece;
      for (size_t offset = 0; offset < size; offset += crypto::kAesBlockSize) {
        aes.Cipher(bytes + at + offset);
      }
      const ByteString piece =
          crypto::Base64Encode(bytes + at, static_cast<uint32_t>(size));
      if (piece.empty()) {
        failed[part] = 1;
        return;
      }
      std::memcpy(characters + at / 3 * 4, piece.data(), piece.size());
    }
  });
  for (const uint8_t part_failed : failed) {
    if (part_failed != 0) {
      base64->clear();
      return false;
    }
  }
  return true;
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
