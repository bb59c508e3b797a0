// The host's compiled-in code page 936: the generated data is consistent
// with itself and with the known shape of the Windows table, so that a
// regeneration that went wrong shows here before it shows as a mismatch in
// the differential test.
#include <gtest/gtest.h>

#include "platform/host/cp936_table.h"

namespace vornelix::platform::cp936 {
namespace {

TEST(Cp936Table, TrailIndexCoversExactlyTheTrailRanges) {
  const struct {
    unsigned byte;
    int index;
  } rows[] = {{0x00, -1}, {0x3F, -1}, {0x40, 0},   {0x7E, 62},
              {0x7F, -1}, {0x80, 63}, {0xFE, 189}, {0xFF, -1}};
  for (const auto &row : rows) {
    EXPECT_EQ(TrailIndex(static_cast<uint8_t>(row.byte)), row.index)
        << std::hex << row.byte;
  }
  EXPECT_EQ(kTrailCount, 190u);
}

TEST(Cp936Table, SingleBytesAreAsciiPlusTwo) {
  for (unsigned b = 0; b < 0x80; ++b) {
    EXPECT_EQ(DecodeSingle(static_cast<uint8_t>(b)), b);
  }
  EXPECT_EQ(DecodeSingle(0x80), 0x20AC);
  EXPECT_EQ(DecodeSingle(0xFF), 0xF8F5);
  for (unsigned b = kFirstLead; b <= kLastLead; ++b) {
    EXPECT_EQ(DecodeSingle(static_cast<uint8_t>(b)), 0) << std::hex << b;
  }
}

// Windows defines every code in the trail ranges (the user-defined areas
// as private use), each for a unit of its own that converts back to it.
TEST(Cp936Table, EveryTwoByteCodeIsDefinedAndConvertsBack) {
  static bool seen[0x10000];
  size_t defined = 0;
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const char16_t unit =
          DecodeDouble(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      const bool in_range = IsLead(static_cast<uint8_t>(lead)) &&
                            TrailIndex(static_cast<uint8_t>(trail)) >= 0;
      ASSERT_EQ(unit != 0, in_range) << std::hex << lead << ' ' << trail;
      if (unit == 0) {
        continue;
      }
      ++defined;
      ASSERT_FALSE(seen[unit])
          << "two codes for U+" << std::hex << unsigned{unit};
      seen[unit] = true;
      ASSERT_EQ(Encode(unit), lead << 8 | trail)
          << std::hex << lead << ' ' << trail;
    }
  }
  EXPECT_EQ(defined, kLeadCount * kTrailCount);
}

TEST(Cp936Table, BestFitsAreSortedAndLandOnOtherCharacters) {
  for (size_t i = 0; i < kBestFitCount; ++i) {
    const BestFit &fit = kBestFit[i];
    if (i > 0) {
      ASSERT_LT(kBestFit[i - 1].unit, fit.unit);
    }
    const char16_t target =
        fit.code > 0xFF ? DecodeDouble(static_cast<uint8_t>(fit.code >> 8),
                                       static_cast<uint8_t>(fit.code & 0xFF))
                        : DecodeSingle(static_cast<uint8_t>(fit.code));
    ASSERT_NE(target, 0) << std::hex << unsigned{fit.unit};
    ASSERT_NE(target, fit.unit) << std::hex << unsigned{fit.unit};
    ASSERT_EQ(Encode(fit.unit), fit.code);
  }
}

TEST(Cp936Table, UnitsWithoutAFormNeedTheDefaultCharacter) {
  size_t convertible = 0;
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    if (Encode(static_cast<char16_t>(u)) != 0) {
      ++convertible;
    }
  }
  // 127 ASCII, U+20AC, U+F8F5, the two-byte codes and the best fits.
  EXPECT_EQ(convertible, 127 + 2 + kLeadCount * kTrailCount + kBestFitCount);
  for (char16_t unit : {char16_t{0x0080}, char16_t{0xD800}, char16_t{0xDFFF},
                        char16_t{0xFFFD}, char16_t{0x301C}, char16_t{0x9FA6}}) {
    EXPECT_EQ(Encode(unit), 0) << std::hex << unsigned{unit};
  }
  EXPECT_EQ(Encode(u'?'), kDefaultChar);
}

} // namespace
} // namespace vornelix::platform::cp936
