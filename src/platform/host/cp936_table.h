// Code page 936 (GBK) as Windows defines it, compiled into the host build so
// that the stand-in converts exactly as the system does. The data is
// generated (tools/gen_cp936_table.py) and read only through the helpers
// here; the UTF-16 -> code page direction is rebuilt from it on first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornelix::platform::cp936 {

constexpr uint8_t kFirstLead = 0x81;
constexpr uint8_t kLastLead = 0xFE;
constexpr size_t kLeadCount = kLastLead - kFirstLead + 1;
// Valid trail bytes: 0x40-0x7E and 0x80-0xFE.
constexpr size_t kTrailCount = (0x7E - 0x40 + 1) + (0xFE - 0x80 + 1);
constexpr size_t kBestFitCount = 412;
// What the code page puts for a character it cannot hold, in either direction.
constexpr uint8_t kDefaultChar = 0x3F;

constexpr bool IsLead(uint8_t byte) {
  return byte >= kFirstLead && byte <= kLastLead;
}

// Position of `byte` among the valid trail bytes, or -1.
constexpr int TrailIndex(uint8_t byte) {
  if (byte >= 0x40 && byte <= 0x7E) {
    return byte - 0x40;
  }
  if (byte >= 0x80 && byte <= 0xFE) {
    return byte - 0x80 + (0x7E - 0x40 + 1);
  }
  return -1;
}

// A UTF-16 unit that converts to `code` without converting back from it.
struct BestFit {
  char16_t unit;
  uint16_t code; // one byte (< 0x100) or lead << 8 | trail
};

// Units of the bytes that are not lead bytes (0 for lead bytes).
extern const char16_t kSingleByte[256];
// Units of the two-byte codes by (lead - kFirstLead) * kTrailCount +
// TrailIndex(trail); 0 where the code is undefined.
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];
// Sorted by unit.
extern const BestFit kBestFit[kBestFitCount];

// The unit of one byte that is not a lead byte.
inline char16_t DecodeSingle(uint8_t byte) {
  return kSingleByte[byte];
}

// The unit of a two-byte code, or 0 when the pair is no defined code (the
// trail cannot follow a lead byte, or the table leaves the code undefined).
inline char16_t DecodeDouble(uint8_t lead, uint8_t trail) {
  int index = TrailIndex(trail);
  if (!IsLead(lead) || index < 0) {
    return 0;
  }
  return kDoubleByte[(lead - kFirstLead) * kTrailCount +
                     static_cast<size_t>(index)];
}

// The code a unit converts to under flags 0, best fit included: one byte
// (< 0x100) or lead << 8 | trail; 0 when the unit needs the default
// character. U+0000 converts to 0 as well; callers never pass it.
uint16_t Encode(char16_t unit);

} // namespace vornelix::platform::cp936
