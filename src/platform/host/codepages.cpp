// The host stand-in for the system's code-page functions: code page 936 from
// the compiled-in table and UTF-8 by hand, each reproducing what Windows
// does with the flags the Windows build passes (see platform/windows).
#include "platform/host/cp936_table.h"
#include "platform/platform.h"

#include <cstring>

namespace vornelix::platform {

namespace cp936 {
namespace {

// The UTF-16 -> code page direction in full: 128 KiB, built once from the
// decoding tables and the best-fit list rather than shipped as data.
struct EncodeTable {
  uint16_t code[0x10000];

  EncodeTable() : code() {
    for (unsigned byte = 1; byte < 0x100; ++byte) {
      char16_t unit = kSingleByte[byte];
      if (unit != 0) {
        code[unit] = static_cast<uint16_t>(byte);
      }
    }
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        char16_t unit = DecodeDouble(static_cast<uint8_t>(lead),
                                     static_cast<uint8_t>(trail));
        if (unit != 0) {
          code[unit] = static_cast<uint16_t>(lead << 8 | trail);
        }
      }
    }
    for (const BestFit &fit : kBestFit) {
      code[fit.unit] = fit.code;
    }
  }
};

// The loops fetch the table once per text: a function-local static costs
// a guard test on every use.
const uint16_t *EncodeCodes() {
  static const EncodeTable table;
  return table.code;
}

} // namespace

uint16_t Encode(char16_t unit) {
  return EncodeCodes()[unit];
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

Result<int32_t> Failed(Error error, int32_t at) {
  return {-1, error, static_cast<size_t>(at)};
}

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

Result<int32_t> WideToCp936(const char16_t *text, int32_t count, uint8_t *out,
                            int32_t capacity) {
  const uint16_t *codes = cp936::EncodeCodes();
  // Room for two bytes a unit, as the library's callers give: the same
  // loop without a test of the room for each code.
  if (out != nullptr && capacity / 2 >= count) {
    uint8_t *put = out;
    for (int32_t i = 0; i < count; ++i) {
      const uint16_t code = codes[text[i]];
      if (code == 0 && text[i] != 0) {
        return Failed(Error::kNoGbkForm, i);
      }
      if (code > 0xFF) {
        *put++ = static_cast<uint8_t>(code >> 8);
      }
      *put++ = static_cast<uint8_t>(code & 0xFF);
    }
    return {static_cast<int32_t>(put - out)};
  }
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t code = codes[text[i]];
    if (code == 0 && text[i] != 0) {
      return Failed(Error::kNoGbkForm, i);
    }
    if (!PutCode(out, capacity, length, code)) {
      return Failed(Error::kNoRoom, i);
    }
  }
  return {length};
}

Result<int32_t> Cp936ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                            int32_t capacity) {
  const char16_t *pairs = PairUnits();
  // Room for a unit a byte, as the library's callers give: no test of the
  // room for each unit.
  const bool roomy = out != nullptr && capacity >= count;
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t at = i;
    const uint8_t byte = bytes[i];
    char16_t unit;
    if (cp936::IsLead(byte)) {
      if (i + 1 == count) {
        return Failed(Error::kTruncatedCode, at);
      }
      const uint8_t trail = bytes[++i];
      unit = pairs[byte << 8 | trail];
      if (unit == 0) {
        return Failed(cp936::TrailIndex(trail) < 0 ? Error::kInvalidTrail
                                                   : Error::kUndefinedCode,
                      at);
      }
    } else {
      unit = cp936::DecodeSingle(byte);
      if (IsPrivateUse(unit)) {
        return Failed(Error::kUndefinedCode, at);
      }
    }
    if (roomy) {
      out[length++] = unit;
    } else if (!Put(out, capacity, length, unit)) {
      return Failed(Error::kNoRoom, at);
    }
  }
  return {length};
}

// The system takes the byte after a lead byte as the trail whatever it is,
// and puts the default character for a pair that is no code.
int32_t AnsiToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  const char16_t *pairs = PairUnits();
  int32_t length = 0;
  int32_t i = 0;
  while (i < count) {
    const uint8_t byte = bytes[i++];
    char16_t unit = cp936::DecodeSingle(byte);
    if (cp936::IsLead(byte)) {
      unit = cp936::kDefaultChar;
      if (i < count && bytes[i] != 0) {
        const char16_t pair = pairs[byte << 8 | bytes[i++]];
        if (pair != 0) {
          unit = pair;
        }
      }
    }
    if (!Put(out, capacity, length, unit)) {
      return 0;
    }
  }
  return length;
}

// The host's ANSI code page is 936, read as strictly as Cp936ToWide reads
// it; only the reason is the ANSI one.
Result<int32_t> AnsiToWideStrict(const uint8_t *bytes, int32_t count,
                                 char16_t *out, int32_t capacity) {
  const Result<int32_t> read = Cp936ToWide(bytes, count, out, capacity);
  if (read.ok() || read.error == Error::kNoRoom) {
    return read;
  }
  return Failed(Error::kNotAnsiText, static_cast<int32_t>(read.position));
}

// Code page 936 without its best-fit substitutes: a unit's code must read
// back as the unit itself.
Result<int32_t> WideToAnsiExact(const char16_t *text, int32_t count,
                                uint8_t *out, int32_t capacity) {
  const uint16_t *codes = cp936::EncodeCodes();
  const char16_t *pairs = PairUnits();
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t code = codes[text[i]];
    const char16_t back = code > 0xFF
                              ? pairs[code]
                              : cp936::DecodeSingle(static_cast<uint8_t>(code));
    // The single byte 0xFF reads as no character (Cp936ToWide).
    if (code == 0 || back != text[i] || (code <= 0xFF && IsPrivateUse(back))) {
      return Failed(Error::kNoAnsiForm, i);
    }
    if (!PutCode(out, capacity, length, code)) {
      return Failed(Error::kNoRoom, i);
    }
  }
  return {length};
}

// The default character for a unit without a code: one per unit, so a
// surrogate pair gives two.
int32_t WideToAnsi(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
  const uint16_t *codes = cp936::EncodeCodes();
  int32_t length = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t code = codes[text[i]];
    if (code == 0 && text[i] != 0) {
      code = cp936::kDefaultChar;
    }
    if (!PutCode(out, capacity, length, code)) {
      return 0;
    }
  }
  return length;
}

int32_t Utf8ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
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

int32_t WideToUtf8(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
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

bool AnsiCodePageIs936() {
  return true;
}

size_t AnsiCharacterSize(const uint8_t *bytes, size_t available) {
  return available >= 2 && cp936::IsLead(bytes[0]) ? 2 : 1;
}

} // namespace vornelix::platform
