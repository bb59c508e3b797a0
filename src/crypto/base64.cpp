// RFC 4648 section 4 Base64: encoder and stop-at-first-foreign-character
// decoder.
#include "crypto/base64.h"

#include <cstddef>
#include <cstring>

namespace vornelix::crypto {
namespace {

constexpr size_t kAlphabetSize = Base64Alphabet.size();
static_assert(Base64Alphabet.characters[kAlphabetSize] == '\0' &&
                  sizeof Base64Alphabet.characters == kAlphabetSize + 1,
              "one character per 6-bit value");

// The decoder's reverse of the alphabet, worked out by the compiler from the
// same characters: the value of each byte, -1 for bytes outside it.
struct ValueTable {
  int8_t value[256];
};

constexpr ValueTable MakeValueTable() {
  ValueTable table{};
  for (int c = 0; c < 256; ++c) {
    table.value[c] = -1;
  }
  for (size_t v = 0; v < kAlphabetSize; ++v) {
    table.value[Base64Alphabet[v]] = static_cast<int8_t>(v);
  }
  return table;
}

constexpr ValueTable kValues = MakeValueTable();

// The table admits exactly what the membership test admits, so the fast
// lookup and the documented rule cannot drift apart.
constexpr bool TableMatchesMembership() {
  for (int c = 0; c < 256; ++c) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if ((kValues.value[c] >= 0) != IsBase64Char(byte)) {
      return false;
    }
  }
  return true;
}
static_assert(TableMatchesMembership(), "alphabet and membership test differ");

// The encoder turns 12 bits at a time into their two characters: half the
// lookups of one character per 6 bits, and the 8 KiB stay in the L1 cache.
// The plug-in DLL, where size comes first, builds each pair from the
// alphabet when it is asked for instead, through the same subscript.
#if defined(VORNELIX_COMPACT_TABLES)
struct PairTable {
  struct Pair {
    uint8_t units[2];
    operator const uint8_t *() const { return units; }
  };
  struct Pairs {
    constexpr Pair operator[](size_t bits) const {
      return {{Base64Alphabet[bits >> 6], Base64Alphabet[bits & 0x3f]}};
    }
  };
  Pairs pair;
};

constexpr PairTable MakePairTable() {
  return PairTable{};
}
#else
struct PairTable {
  uint8_t pair[4096][2];
};

constexpr PairTable MakePairTable() {
  PairTable table{};
  for (size_t bits = 0; bits < 4096; ++bits) {
    table.pair[bits][0] = Base64Alphabet[bits >> 6];
    table.pair[bits][1] = Base64Alphabet[bits & 0x3f];
  }
  return table;
}
#endif

constexpr PairTable kPairs = MakePairTable();

// One table per position in a group of four characters, each holding the
// character's value already shifted to where it lands in the group's three
// bytes (byte 0 in the low 8 bits, byte 2 in bits 16 to 23), so that a
// group is the OR of four lookups. A byte outside the alphabet sets
// kForeign instead, which survives the OR: one test of the combined word
// then covers all four characters.
constexpr uint32_t kForeign = 0x01000000;

// The entry of byte c at one position, from the value table.
constexpr uint32_t GroupEntry(int position, int c) {
  const int8_t value = kValues.value[c];
  if (value < 0) {
    return kForeign;
  }
  const uint32_t v = static_cast<uint32_t>(value);
  switch (position) {
  case 0:
    return v << 2;
  case 1:
    return v >> 4 | (v & 0x0f) << 12;
  case 2:
    return (v >> 2) << 8 | (v & 0x03) << 22;
  default:
    return v << 16;
  }
}

// The plug-in DLL works each entry out when it is asked for (size first);
// elsewhere the 4 KiB of tables are built by the compiler.
#if defined(VORNELIX_COMPACT_TABLES)
struct GroupTables {
  struct Position {
    int position;
    constexpr uint32_t operator[](int c) const {
      return GroupEntry(position, c);
    }
  };
  struct Positions {
    constexpr Position operator[](int position) const { return {position}; }
  };
  Positions at;
};

constexpr GroupTables MakeGroupTables() {
  return GroupTables{};
}
#else
struct GroupTables {
  uint32_t at[4][256];
};

constexpr GroupTables MakeGroupTables() {
  GroupTables tables{};
  for (int c = 0; c < 256; ++c) {
    for (int position = 0; position < 4; ++position) {
      tables.at[position][c] = GroupEntry(position, c);
    }
  }
  return tables;
}
#endif

constexpr GroupTables kGroups = MakeGroupTables();

// The group tables decode every group of four alphabet characters as the
// three formulas do, and flag every group that holds a foreign byte.
constexpr bool GroupTablesMatchFormulas() {
  for (int c = 0; c < 256; ++c) {
    const int8_t value = kValues.value[c];
    for (int position = 0; position < 4; ++position) {
      if ((value < 0) != (kGroups.at[position][c] == kForeign)) {
        return false;
      }
    }
  }
  // Each value alone in each position, the others being "A" (value 0).
  for (uint32_t v = 0; v < 64; ++v) {
    const uint8_t c = Base64Alphabet[v];
    const uint32_t expected[4] = {
        v << 2,                         // s0 << 2
        v >> 4 | (v & 0x0f) << 12,      // s1 >> 4, (s1 & 0x0F) << 4
        v >> 2 << 8 | (v & 0x03) << 22, // s2 >> 2, (s2 & 0x03) << 6
        v << 16,                        // s3
    };
    for (int position = 0; position < 4; ++position) {
      if (kGroups.at[position][c] != expected[position]) {
        return false;
      }
    }
  }
  return true;
}
static_assert(GroupTablesMatchFormulas(), "group tables and formulas differ");

// Full groups the decoder takes at most, so that the count, three bytes per
// group plus at most two from a final partial group, stays within int32_t.
constexpr size_t kMaxGroups = (INT32_MAX - 2) / 3;

// Eight input bytes, the first one highest; written out byte by byte so
// that it means the same on any host, which compilers turn into one load
// and a byte swap.
inline uint64_t LoadBigEndian64(const uint8_t *in) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    bits = bits << 8 | in[i];
  }
  return bits;
}

inline void PutPair(uint8_t *out, uint64_t bits) {
  std::memcpy(out, kPairs.pair[bits & 0xfff], 2);
}

// Decodes one group of four characters into a word as the group tables
// build it; kForeign is set when the group holds a byte outside the
// alphabet.
inline uint32_t DecodeGroup(const uint8_t *in) {
  return kGroups.at[0][in[0]] | kGroups.at[1][in[1]] | kGroups.at[2][in[2]] |
         kGroups.at[3][in[3]];
}

inline void PutGroup(uint8_t *out, uint32_t group) {
  out[0] = static_cast<uint8_t>(group);
  out[1] = static_cast<uint8_t>(group >> 8);
  out[2] = static_cast<uint8_t>(group >> 16);
}

} // namespace

ByteString Base64Encode(const uint8_t *bytes, uint32_t count) {
  ByteString text;
  if (count == 0) {
    return text;
  }
  const uint64_t length = 4 * ((static_cast<uint64_t>(count) + 2) / 3);
  if (length > SIZE_MAX || !text.Reserve(static_cast<size_t>(length))) {
    return text;
  }
  const uint8_t *alphabet = Base64Alphabet.data();

  // Characters go out through a buffer small enough to stay in the L1
  // cache: ByteString has no way to grow its size over characters written
  // in place, and one copy per 4 KiB costs little beside the encoding.
  uint8_t chunk[4096];
  static_assert(sizeof chunk % 8 == 0, "whole double groups fill the chunk");
  size_t used = 0;
  uint32_t left = count;
  const uint8_t *in = bytes;
  // Six bytes a step, read as eight: the two beyond them must exist.
  while (left >= 8) {
    const uint64_t bits = LoadBigEndian64(in);
    PutPair(chunk + used, bits >> 52);
    PutPair(chunk + used + 2, bits >> 40);
    PutPair(chunk + used + 4, bits >> 28);
    PutPair(chunk + used + 6, bits >> 16);
    used += 8;
    in += 6;
    left -= 6;
    if (used == sizeof chunk) {
      text.Append(chunk, used);
      used = 0;
    }
  }
  // Flushed now: the tail below writes up to twelve characters more, and a
  // nearly full chunk has no room for them.
  text.Append(chunk, used);
  used = 0;
  while (left >= 3) {
    const uint32_t group = static_cast<uint32_t>(in[0]) << 16 |
                           static_cast<uint32_t>(in[1]) << 8 | in[2];
    PutPair(chunk + used, group >> 12);
    PutPair(chunk + used + 2, group);
    used += 4;
    in += 3;
    left -= 3;
  }
  if (left > 0) {
    // The missing bytes count as zeros; only the characters that carry a
    // bit of real input are written, then "=" for each missing byte.
    const uint32_t b1 = left == 2 ? in[1] : 0u;
    const uint32_t group = static_cast<uint32_t>(in[0]) << 16 | b1 << 8;
    chunk[used] = alphabet[group >> 18];
    chunk[used + 1] = alphabet[(group >> 12) & 0x3f];
    chunk[used + 2] = left == 2 ? alphabet[(group >> 6) & 0x3f] : '=';
    chunk[used + 3] = '=';
    used += 4;
  }
  // Room for every character was reserved above, so these cannot fail.
  text.Append(chunk, used);
  return text;
}

Result<size_t> Base64Decode(const ByteString &text, uint8_t *out) {
  const uint8_t *in = text.data();
  const size_t size = text.size();
  size_t left = size < 4 * kMaxGroups ? size : 4 * kMaxGroups;
  uint8_t *next = out;

  // Two groups a step while both are clean; the first foreign byte sends
  // the rest to the one-group loop and the partial code below.
  while (left >= 8) {
    const uint32_t first = DecodeGroup(in);
    const uint32_t second = DecodeGroup(in + 4);
    if ((first | second) & kForeign) {
      break;
    }
    // The six bytes as one word, written byte by byte so that it means the
    // same on any host; compilers merge the stores.
    const uint64_t both = first | static_cast<uint64_t>(second) << 24;
    for (int i = 0; i < 6; ++i) {
      next[i] = static_cast<uint8_t>(both >> (8 * i));
    }
    next += 6;
    in += 8;
    left -= 8;
  }
  while (left >= 4) {
    const uint32_t group = DecodeGroup(in);
    if (group & kForeign) {
      break; // the group holds the stop; the partial code below takes it
    }
    PutGroup(next, group);
    next += 3;
    in += 4;
    left -= 4;
  }

  // At most three alphabet characters remain before the stop or the end.
  const int8_t *value = kValues.value;
  uint32_t partial[3] = {0, 0, 0};
  size_t held = 0;
  while (held < 3 && held < left && value[in[held]] >= 0) {
    partial[held] = static_cast<uint32_t>(value[in[held]]);
    ++held;
  }
  if (held >= 2) {
    *next++ = static_cast<uint8_t>(partial[0] << 2 | partial[1] >> 4);
  }
  if (held == 3) {
    *next++ = static_cast<uint8_t>((partial[1] & 0x0f) << 4 | partial[2] >> 2);
  }
  Result<size_t> result;
  result.value = static_cast<size_t>(next - out);
  if (size > 4 * kMaxGroups) {
    result.error = Error::kTooLarge;
    result.position = size;
    return result;
  }
  // How the text departs from the strict form, in the order of
  // common/result.h: what stopped the decoding, then the length, then the
  // number of "=". Only the run of "=" at the stop is read again.
  const size_t stop = static_cast<size_t>(in - text.data()) + held;
  if (stop < size) {
    size_t end = stop;
    while (end < size && text[end] == '=') {
      ++end;
    }
    if (end == stop) {
      result.error = Error::kBase64Foreign;
    } else if (end < size) {
      result.error = Error::kBase64PadInside;
    } else if (size % 4 == 0 && end - stop > 2) {
      result.error = Error::kBase64Padding;
    }
    result.position = stop;
  }
  if (result.ok()) {
    result.position = 0;
    if (size % 4 != 0) {
      result.error = Error::kBase64Length;
      result.position = size;
    }
  }
  return result;
}

} // namespace vornelix::crypto
