// The host stand-in for the system's code-page functions: code page 936 from
// the compiled-in table and UTF-8 by hand, each reproducing what Windows
// does with the flags the Windows build passes (see platform/windows).
#include "platform/host/cp936_table.h"
#include "platform/platform.h"

#include <cstring>

namespace vornelix::platform {

namespace cp936 {
namespace {

// A code as written: its one or two bytes, then zero.
using Wire = uint8_t[2];

// The UTF-16 -> code page direction in full: 128 KiB, built once from the
// decoding tables and the best-fit list rather than shipped as data. Each
// unit's code is kept as the bytes it is written as, the second one 0 for
// a one-byte code (a trail byte never is), so that the converters copy two
// bytes and advance by the code's length without testing anything.
struct EncodeTable {
  Wire wire[0x10000];

  EncodeTable() : wire() {
    for (unsigned byte = 1; byte < 0x100; ++byte) {
      char16_t unit = kSingleByte[byte];
      if (unit != 0) {
        Set(unit, static_cast<uint16_t>(byte));
      }
    }
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        char16_t unit = DecodeDouble(static_cast<uint8_t>(lead),
                                     static_cast<uint8_t>(trail));
        if (unit != 0) {
          Set(unit, static_cast<uint16_t>(lead << 8 | trail));
        }
      }
    }
    for (const BestFit &fit : kBestFit) {
      Set(fit.unit, fit.code);
    }
  }

  void Set(char16_t unit, uint16_t code) {
    const bool two = code > 0xFF;
    wire[unit][0] = static_cast<uint8_t>(two ? code >> 8 : code);
    wire[unit][1] = static_cast<uint8_t>(two ? code & 0xFF : 0);
  }
};

// The loops fetch the table once per text: a function-local static costs
// a guard test on every use.
const Wire *EncodeWires() {
  static const EncodeTable table;
  return table.wire;
}

uint16_t CodeOf(const Wire &wire) {
  return static_cast<uint16_t>(wire[1] != 0 ? wire[0] << 8 | wire[1] : wire[0]);
}

} // namespace

uint16_t Encode(char16_t unit) {
  return CodeOf(EncodeWires()[unit]);
}

} // namespace cp936

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The system never treats a private-use unit from a single byte as a
// character of the code page (0xFF maps to U+F8F5 only for round trips).
bool IsPrivateUse(char16_t unit) {
  return unit >= 0xE000 && unit <= 0xF8FF;
}

// Appends one unit or byte if it fits; `length` counts what would have been
// written either way so that the measuring call returns the full size.
template <typename Unit>
bool Put(Unit *out, int32_t capacity, int32_t &length, Unit value) {
  if (out != nullptr) {
    if (length >= capacity) {
      return false;
    }
    out[length] = value;
  }
  ++length;
  return true;
}

bool PutCode(uint8_t *out, int32_t capacity, int32_t &length, uint16_t code) {
  if (code > 0xFF) {
    // A two-byte code is written whole or not at all.
    if (out != nullptr && capacity - length < 2) {
      return false;
    }
    Put(out, capacity, length, static_cast<uint8_t>(code >> 8));
  }
  return Put(out, capacity, length, static_cast<uint8_t>(code & 0xFF));
}

// One UTF-8 sequence starting at bytes[*position], read the way the system
// reads a NUL-terminated text: the terminator counts as a byte that no
// sequence can use. Returns the code point or -1 for an invalid sequence,
// and advances past what the system takes as one character: a sequence
// that would need bytes beyond the terminator takes the rest of the text;
// otherwise an invalid one ends before the first byte that is no
// continuation byte, after the byte that shows an overlong form or a
// surrogate, and before the byte that takes it past U+10FFFF.
int32_t DecodeUtf8(const uint8_t *bytes, int32_t count, int32_t *position) {
  int32_t at = *position;
  uint8_t lead = bytes[at++];
  if (lead < 0x80) {
    *position = at;
    return lead;
  }
  int trail_count = lead >= 0xC2 && lead <= 0xDF   ? 1
                    : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                   : 0;
  if (trail_count == 0) {
    *position = at;
    return -1;
  }
  if (trail_count > count - at + 1) {
    *position = count;
    return -1;
  }
  static constexpr uint8_t kLeadBits[4] = {0x7F, 0x1F, 0x0F, 0x07};
  int32_t value = lead & kLeadBits[trail_count];
  for (int left = trail_count; left > 0; --left) {
    uint8_t next = at < count ? bytes[at] : 0;
    if ((next & 0xC0) != 0x80) {
      *position = at;
      return -1;
    }
    value = value << 6 | (next & 0x3F);
    if (left == 2 && value >= (0x110000 >> 6)) {
      *position = at;
      return -1;
    }
    ++at;
    bool invalid = (left == 3 && value < 0x10) || // overlong 4-byte
                   (left == 2 && value < 0x20) || // overlong 3-byte
                   (left == 2 && value >= (0xD800 >> 6) &&
                    value <= (0xDFFF >> 6)); // surrogate
    if (invalid) {
      *position = at;
      return -1;
    }
  }
  *position = at;
  return value;
}

// cp936::DecodeDouble as one lookup by lead << 8 | trail, with no range
// tests or index arithmetic: 128 KiB, built on first use, 0 where
// DecodeDouble gives 0 (no code, or a byte that cannot be a trail).
struct PairTable {
  char16_t unit[0x10000];

  PairTable() : unit() {
    for (unsigned lead = cp936::kFirstLead; lead <= cp936::kLastLead; ++lead) {
      for (unsigned trail = 0; trail < 0x100; ++trail) {
        unit[lead << 8 | trail] = cp936::DecodeDouble(
            static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      }
    }
  }
};

const char16_t *PairUnits() {
  static const PairTable table;
  return table.unit;
}

// cp936::DecodeDouble for a byte already known to be a lead byte.
inline char16_t DecodePair(const char16_t *pairs, uint8_t lead, uint8_t trail) {
  return pairs[lead << 8 | trail];
}

// ASCII comes in runs (words, numbers, markup, URL-encoded and Base64
// text), and every code page here maps it to itself, so most loops below
// move it eight bytes or four units at a time.
constexpr size_t kByteBlock = 8;
constexpr size_t kUnitBlock = 4;

inline bool AsciiBytes(const uint8_t *bytes) {
  uint64_t block;
  std::memcpy(&block, bytes, sizeof block);
  return (block & 0x8080808080808080u) == 0;
}

inline bool AsciiUnits(const char16_t *units) {
  uint64_t block;
  std::memcpy(&block, units, sizeof block);
  return (block & 0xFF80FF80FF80FF80u) == 0;
}

inline void WidenBlock(const uint8_t *bytes, char16_t *out) {
  for (size_t k = 0; k < kByteBlock; ++k) {
    out[k] = bytes[k];
  }
}

inline void NarrowBlock(const char16_t *units, uint8_t *out) {
  for (size_t k = 0; k < kUnitBlock; ++k) {
    out[k] = static_cast<uint8_t>(units[k]);
  }
}

// Room for the worst case of a text: the fast loops write without checks.
inline bool RoomFor(const void *out, int32_t capacity, int32_t count,
                    int32_t per_unit) {
  return out != nullptr && static_cast<int64_t>(capacity) >=
                               static_cast<int64_t>(count) * per_unit;
}

} // namespace

// Every function below has two loops: a fast one for an output with room
// for the worst case, which is what the library's callers pass, and the
// exact one, which also measures and refuses outputs that are too small.

int32_t WideToCp936(const char16_t *text, int32_t count, uint8_t *out,
                    int32_t capacity) {
  const cp936::Wire *wires = cp936::EncodeWires();
  if (RoomFor(out, capacity, count, 2) && count > 0) {
    // Branch-free but for the loop: both bytes of a code are stored and the
    // output advances by the code's length, so that text switching between
    // ASCII and Chinese costs no mispredicted branches. A unit without a
    // code has the bytes 0 0, as U+0000 has, so any first byte 0 sends the
    // text to the exact loop, which tells them apart. The last unit goes
    // that way too, so that nothing is written past the result.
    uint8_t *next = out;
    uint32_t zero_seen = 0;
    for (int32_t i = 0; i < count - 1; ++i) {
      const cp936::Wire &wire = wires[text[i]];
      std::memcpy(next, wire, 2);
      // 2 for a second byte, else 1, in arithmetic: the compiler would turn
      // a comparison into the branch this loop is written to avoid.
      next += 1 + ((wire[1] + 0xFFu) >> 8);
      zero_seen |= wire[0] - 1u;
    }
    if ((zero_seen >> 31) == 0) {
      int32_t length = static_cast<int32_t>(next - out);
      const char16_t unit = text[count - 1];
      const uint16_t code = cp936::CodeOf(wires[unit]);
      if ((code == 0 && unit != 0) || !PutCode(out, capacity, length, code)) {
        return -1;
      }
      return length;
    }
  }
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t code = cp936::CodeOf(wires[text[i]]);
    if (code == 0 && text[i] != 0) {
      return -1;
    }
    if (!PutCode(out, capacity, length, code)) {
      return -1;
    }
  }
  return length;
}

int32_t Cp936ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                    int32_t capacity) {
  const char16_t *pairs = PairUnits();
  if (RoomFor(out, capacity, count, 1)) {
    char16_t *next = out;
    int32_t i = 0;
    while (i < count) {
      const uint8_t byte = bytes[i];
      if (byte < 0x80) {
        if (count - i >= static_cast<int32_t>(kByteBlock) &&
            AsciiBytes(bytes + i)) {
          WidenBlock(bytes + i, next);
          next += kByteBlock;
          i += static_cast<int32_t>(kByteBlock);
          continue;
        }
        *next++ = byte;
        ++i;
        continue;
      }
      char16_t unit;
      if (cp936::IsLead(byte)) {
        if (i + 1 >= count) {
          return -1;
        }
        unit = DecodePair(pairs, byte, bytes[i + 1]);
        if (unit == 0) {
          return -1;
        }
        i += 2;
      } else {
        unit = cp936::DecodeSingle(byte);
        if (IsPrivateUse(unit)) {
          return -1;
        }
        ++i;
      }
      *next++ = unit;
    }
    return static_cast<int32_t>(next - out);
  }
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t byte = bytes[i];
    char16_t unit;
    if (cp936::IsLead(byte)) {
      if (i + 1 >= count) {
        return -1;
      }
      unit = DecodePair(pairs, byte, bytes[++i]);
      if (unit == 0) {
        return -1;
      }
    } else {
      unit = cp936::DecodeSingle(byte);
      if (IsPrivateUse(unit)) {
        return -1;
      }
    }
    if (!Put(out, capacity, length, unit)) {
      return -1;
    }
  }
  return length;
}

namespace {

// One character of the ANSI reading at bytes[*i], advancing past it. The
// system takes the byte after a lead byte as the trail whatever it is, and
// puts the default character for a pair that is no code.
inline char16_t AnsiUnit(const uint8_t *bytes, int32_t count, int32_t *i) {
  const uint8_t byte = bytes[(*i)++];
  if (!cp936::IsLead(byte)) {
    return cp936::DecodeSingle(byte);
  }
  if (*i < count && bytes[*i] != 0) {
    const char16_t unit = DecodePair(PairUnits(), byte, bytes[(*i)++]);
    return unit != 0 ? unit : cp936::kDefaultChar;
  }
  return cp936::kDefaultChar;
}

} // namespace

int32_t AnsiToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  const char16_t *pairs = PairUnits();
  if (RoomFor(out, capacity, count, 1)) {
    char16_t *next = out;
    int32_t i = 0;
    while (i < count) {
      const uint8_t byte = bytes[i];
      if (byte < 0x80) {
        if (count - i >= static_cast<int32_t>(kByteBlock) &&
            AsciiBytes(bytes + i)) {
          WidenBlock(bytes + i, next);
          next += kByteBlock;
          i += static_cast<int32_t>(kByteBlock);
          continue;
        }
        *next++ = byte;
        ++i;
        continue;
      }
      char16_t unit = cp936::DecodeSingle(byte);
      ++i;
      if (cp936::IsLead(byte)) {
        unit = cp936::kDefaultChar;
        if (i < count && bytes[i] != 0) {
          const char16_t pair = DecodePair(pairs, byte, bytes[i++]);
          if (pair != 0) {
            unit = pair;
          }
        }
      }
      *next++ = unit;
    }
    return static_cast<int32_t>(next - out);
  }
  int32_t length = 0;
  int32_t i = 0;
  while (i < count) {
    if (!Put(out, capacity, length, AnsiUnit(bytes, count, &i))) {
      return 0;
    }
  }
  return length;
}

int32_t WideToAnsi(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
  const cp936::Wire *wires = cp936::EncodeWires();
  // The default character for a unit without a code: one per unit, so a
  // surrogate pair gives two.
  static const cp936::Wire kDefault = {cp936::kDefaultChar, 0};
  if (RoomFor(out, capacity, count, 2) && count > 0) {
    // As in WideToCp936; a unit without a code is rare, so it may branch.
    uint8_t *next = out;
    for (int32_t i = 0; i < count - 1; ++i) {
      const char16_t unit = text[i];
      const cp936::Wire *wire = &wires[unit];
      if ((*wire)[0] == 0 && unit != 0) {
        wire = &kDefault;
      }
      std::memcpy(next, *wire, 2);
      next += 1 + (((*wire)[1] + 0xFFu) >> 8);
    }
    int32_t length = static_cast<int32_t>(next - out);
    const char16_t unit = text[count - 1];
    uint16_t code = cp936::CodeOf(wires[unit]);
    if (code == 0 && unit != 0) {
      code = cp936::kDefaultChar;
    }
    return PutCode(out, capacity, length, code) ? length : 0;
  }
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t code = cp936::CodeOf(wires[text[i]]);
    if (code == 0 && text[i] != 0) {
      code = cp936::kDefaultChar;
    }
    if (!PutCode(out, capacity, length, code)) {
      return 0;
    }
  }
  return length;
}

namespace {

// The sequences of two and three bytes that are valid as they stand, which
// is nearly all of what the library decodes; anything else goes through
// DecodeUtf8 and its rules for what the system does with broken input.
// Returns the code point and advances, or -1 and leaves *position alone.
inline int32_t DecodeUtf8Common(const uint8_t *bytes, int32_t count,
                                int32_t *position) {
  const int32_t at = *position;
  const uint8_t lead = bytes[at];
  if (lead >= 0xC2 && lead <= 0xDF && count - at >= 2 &&
      (bytes[at + 1] & 0xC0) == 0x80) {
    *position = at + 2;
    return (lead & 0x1F) << 6 | (bytes[at + 1] & 0x3F);
  }
  if (lead >= 0xE0 && lead <= 0xEF && count - at >= 3 &&
      (bytes[at + 1] & 0xC0) == 0x80 && (bytes[at + 2] & 0xC0) == 0x80) {
    const int32_t value = (lead & 0x0F) << 12 | (bytes[at + 1] & 0x3F) << 6 |
                          (bytes[at + 2] & 0x3F);
    if (value >= 0x800 && (value < 0xD800 || value > 0xDFFF)) {
      *position = at + 3;
      return value;
    }
  }
  return -1;
}

} // namespace

int32_t Utf8ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  // Every byte gives at most one unit: a four-byte sequence gives two.
  if (RoomFor(out, capacity, count, 1)) {
    char16_t *next = out;
    int32_t position = 0;
    while (position < count) {
      const uint8_t lead = bytes[position];
      if (lead < 0x80) {
        if (count - position >= static_cast<int32_t>(kByteBlock) &&
            AsciiBytes(bytes + position)) {
          WidenBlock(bytes + position, next);
          next += kByteBlock;
          position += static_cast<int32_t>(kByteBlock);
          continue;
        }
        *next++ = lead;
        ++position;
        continue;
      }
      int32_t value = DecodeUtf8Common(bytes, count, &position);
      if (value < 0) {
        value = DecodeUtf8(bytes, count, &position);
      }
      if (value < 0) {
        *next++ = kReplacement;
      } else if (value > 0xFFFF) {
        value -= 0x10000;
        next[0] = static_cast<char16_t>(0xD800 | value >> 10);
        next[1] = static_cast<char16_t>(0xDC00 | (value & 0x3FF));
        next += 2;
      } else {
        *next++ = static_cast<char16_t>(value);
      }
    }
    return static_cast<int32_t>(next - out);
  }
  int32_t length = 0;
  int32_t position = 0;
  while (position < count) {
    int32_t value = DecodeUtf8(bytes, count, &position);
    bool fits;
    if (value < 0) {
      fits = Put(out, capacity, length, kReplacement);
    } else if (value > 0xFFFF) {
      value -= 0x10000;
      fits = Put(out, capacity, length,
                 static_cast<char16_t>(0xD800 | value >> 10)) &&
             Put(out, capacity, length,
                 static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
    } else {
      fits = Put(out, capacity, length, static_cast<char16_t>(value));
    }
    if (!fits) {
      return 0;
    }
  }
  return length;
}

namespace {

// One unit, or a surrogate pair, of text[*i] as UTF-8 into encoded[];
// returns its size and advances past what it took.
inline int EncodeUtf8(const char16_t *text, int32_t count, int32_t *i,
                      uint8_t (&encoded)[4]) {
  uint32_t value = text[(*i)++];
  if (value >= 0xD800 && value <= 0xDFFF) {
    bool paired = value <= 0xDBFF && *i < count && text[*i] >= 0xDC00 &&
                  text[*i] <= 0xDFFF;
    if (paired) {
      value = 0x10000 + ((value & 0x3FF) << 10) + (text[(*i)++] & 0x3FFu);
    } else {
      value = kReplacement; // an unpaired surrogate
    }
  }
  int size;
  if (value < 0x80) {
    encoded[0] = static_cast<uint8_t>(value);
    return 1;
  }
  if (value < 0x800) {
    encoded[0] = static_cast<uint8_t>(0xC0 | value >> 6);
    size = 2;
  } else if (value < 0x10000) {
    encoded[0] = static_cast<uint8_t>(0xE0 | value >> 12);
    size = 3;
  } else {
    encoded[0] = static_cast<uint8_t>(0xF0 | value >> 18);
    size = 4;
  }
  for (int k = 1; k < size; ++k) {
    encoded[k] =
        static_cast<uint8_t>(0x80 | ((value >> (6 * (size - 1 - k))) & 0x3F));
  }
  return size;
}

} // namespace

int32_t WideToUtf8(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
  // A unit takes at most three bytes, a surrogate pair four for two units.
  if (RoomFor(out, capacity, count, 3)) {
    uint8_t *next = out;
    int32_t i = 0;
    while (i < count) {
      if (text[i] < 0x80 && count - i >= static_cast<int32_t>(kUnitBlock) &&
          AsciiUnits(text + i)) {
        NarrowBlock(text + i, next);
        next += kUnitBlock;
        i += static_cast<int32_t>(kUnitBlock);
        continue;
      }
      const uint32_t unit = text[i];
      if (unit < 0x80) {
        *next++ = static_cast<uint8_t>(unit);
        ++i;
      } else if (unit < 0x800) {
        next[0] = static_cast<uint8_t>(0xC0 | unit >> 6);
        next[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
        next += 2;
        ++i;
      } else if (unit < 0xD800 || unit > 0xDFFF) {
        next[0] = static_cast<uint8_t>(0xE0 | unit >> 12);
        next[1] = static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F));
        next[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
        next += 3;
        ++i;
      } else {
        uint8_t encoded[4];
        const int size = EncodeUtf8(text, count, &i, encoded);
        for (int k = 0; k < size; ++k) {
          next[k] = encoded[k];
        }
        next += size;
      }
    }
    return static_cast<int32_t>(next - out);
  }
  int32_t length = 0;
  int32_t i = 0;
  while (i < count) {
    uint8_t encoded[4];
    const int size = EncodeUtf8(text, count, &i, encoded);
    // A character is written whole or not at all.
    if (out != nullptr && capacity - length < size) {
      return 0;
    }
    for (int k = 0; k < size; ++k) {
      Put(out, capacity, length, encoded[k]);
    }
  }
  return length;
}

} // namespace vornelix::platform

namespace vornelix::platform {

bool IsAnsiLeadByte(uint8_t byte) {
  return cp936::IsLead(byte);
}

} // namespace vornelix::platform
