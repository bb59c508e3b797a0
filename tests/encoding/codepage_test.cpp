// The four conversions as the exports use them: the examples they are known
// by, the all-or-nothing rule over every UTF-16 unit, the cut at a NUL, and
// the run-time locale left alone.
#include <gtest/gtest.h>

#include <cctype>

#include "encoding/codepage.h"
#include "encoding/locale_switch.h"
#include "platform/code_page_test_util.h"
#include "support/refusals.h"

namespace vornelix::encoding {
namespace {

using test::Bytes;
using test::HasReason;
using test::HexBytes;
using test::Units;

bool IsSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

WideString Concat(const WideString &a, const WideString &b) {
  WideString out = a;
  out.Append(b.data(), b.size());
  return out;
}

TEST(WideToGbk, KnownTexts) {
  constexpr Error kNoForm = Error::kNoGbkForm;
  const struct {
    WideString text;
    const char *bytes;
    Error error;
    size_t position;
  } rows[] = {
      {W(u"abc"), "61 62 63", Error::kNone, 0},
      {Units({0x4E2D}), "D6 D0", Error::kNone, 0},
      {Units({0x4F60, 0x597D, u' ', 0x4E16, 0x754C}),
       "C4 E3 BA C3 20 CA C0 BD E7", Error::kNone, 0},
      {Units({0x00E9}), "A8 A6", Error::kNone, 0},
      {Units({0x00A5}), "A3 A4", Error::kNone, 0}, // best fit: converted
      {Units({u'a', 0xD83D, 0xDE00, u'b'}), "", kNoForm, 1}, // outside the BMP
      {Concat(Repeat(u'a', 500), Units({0xD840, 0xDC00})), "", kNoForm, 500},
      {Concat(Repeat(0x4E2D, 3000), Units({0x0080})), "", kNoForm, 3000},
      {Units({0x0080}), "", kNoForm, 0},                 // no form at all
      {Units({u'a', 0, 0x4E2D}), "61", Error::kNone, 0}, // stops at the NUL
      // A NUL inside the first four-unit word of a longer text.
      {Units({u'a', u'b', 0, u'c', u'd', u'e'}), "61 62", Error::kNone, 0},
      {Units({u'a', 0, 0xD800}), "61", Error::kNone, 0}, // and reads no further
      {WideString(), "", Error::kNone, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(Printable(row.text));
    const Result<ByteString> bytes = WideToGbk(row.text);
    EXPECT_EQ(bytes.value, HexBytes(row.bytes));
    EXPECT_TRUE(HasReason(bytes, row.error, row.position));
  }
}

TEST(GbkToWide, KnownBytes) {
  const struct {
    const char *bytes;
    WideString text;
    Error error;
    size_t position;
  } rows[] = {
      {"61 62 63", W(u"abc"), Error::kNone, 0},
      {"D6 D0", Units({0x4E2D}), Error::kNone, 0},
      {"D6 D0 31", Units({0x4E2D, u'1'}), Error::kNone, 0},
      // AD is a lead byte with nothing after it
      {"E4 B8 AD", WideString(), Error::kTruncatedCode, 2},
      // 0x31 cannot follow a lead byte
      {"D6 D0 AD 31", WideString(), Error::kInvalidTrail, 2},
      {"80", Units({0x20AC}), Error::kNone, 0},
      {"61 FF", WideString(), Error::kUndefinedCode, 1},
      {"D6 D0 00 AD", Units({0x4E2D}), Error::kNone, 0},    // stops at the NUL
      {"D6 00 D0", WideString(), Error::kTruncatedCode, 0}, // cut by it
      {"", WideString(), Error::kNone, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.bytes);
    const Result<WideString> text = GbkToWide(HexBytes(row.bytes));
    EXPECT_EQ(text.value, row.text);
    EXPECT_TRUE(HasReason(text, row.error, row.position));
  }
}

// Every unit alone and amid ASCII: a surrogate or a character without a
// form empties the text; any other comes back as itself or, for a best fit,
// as a character with the same code.
TEST(WideToGbk, EveryUnitRoundTripsOrEmptiesTheText) {
  const WideString before = W(u"x"), after = W(u"y");
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const WideString unit = Units({static_cast<char16_t>(u)});
    const ByteString gbk = WideToGbk(unit).value;
    const ByteString amid =
        WideToGbk(Concat(Concat(before, unit), after)).value;
    if (gbk.empty()) {
      ASSERT_TRUE(amid.empty()) << "U+" << std::hex << u;
      continue;
    }
    ASSERT_FALSE(IsSurrogate(unit[0])) << "U+" << std::hex << u;
    ByteString expected = HexBytes("78");
    expected.Append(gbk.data(), gbk.size());
    expected.Append('y');
    ASSERT_EQ(amid, expected) << "U+" << std::hex << u;
    const WideString back = GbkToWide(gbk).value;
    if (u == 0xF8F5) {
      // Converts to the lone byte 0xFF, which does not read back.
      ASSERT_EQ(gbk, HexBytes("FF"));
      ASSERT_TRUE(back.empty());
      continue;
    }
    ASSERT_EQ(back.size(), 1u) << "U+" << std::hex << u;
    if (back != unit) {
      ASSERT_EQ(WideToGbk(back).value, gbk) << "U+" << std::hex << u;
    }
  }
}

TEST(Codepage, AsciiPassesThroughAllFour) {
  WideString text;
  ByteString bytes;
  for (unsigned c = 1; c < 0x80; ++c) {
    text.Append(static_cast<char16_t>(c));
    bytes.Append(static_cast<uint8_t>(c));
  }
  EXPECT_EQ(WideToGbk(text).value, bytes);
  EXPECT_EQ(GbkToWide(bytes).value, text);
  EXPECT_EQ(AnsiToUtf8(bytes), bytes);
  EXPECT_EQ(Utf8ToAnsi(bytes), bytes);
  EXPECT_TRUE(AnsiToUtf8(ByteString()).empty());
  EXPECT_TRUE(Utf8ToAnsi(ByteString()).empty());
}

TEST(AnsiUtf8, UnderCodePage936) {
  VORNELIX_NEEDS_ANSI_CODE_PAGE(936);
  const struct {
    const char *ansi;
    const char *utf8;
  } to_utf8[] = {
      {"D6 D0", "E4 B8 AD"},
      {"41 80", "41 E2 82 AC"},
      {"D6", "3F"},          // a lead byte at the end: the default character
      {"81 31 32", "3F 32"}, // the trail is taken whatever it is (as wine does)
      {"D6 D0 00 D6 D0", "E4 B8 AD"},
  };
  for (const auto &row : to_utf8) {
    EXPECT_EQ(AnsiToUtf8(HexBytes(row.ansi)), HexBytes(row.utf8)) << row.ansi;
  }
  const struct {
    const char *utf8;
    const char *ansi;
  } to_ansi[] = {
      {"E4 B8 AD", "D6 D0"},    {"C2 A5", "A3 A4"}, // best fit
      {"FF 41", "3F 41"}, // U+FFFD has no form: the default character
      {"E4 B8", "3F"},          {"E4 41", "3F 41"},
      {"F0 9F 98 80", "3F 3F"}, // one per surrogate (as wine does)
      {"F0 41", "3F"}, // the letter goes with the cut sequence (as wine does)
  };
  for (const auto &row : to_ansi) {
    EXPECT_EQ(Utf8ToAnsi(HexBytes(row.utf8)), HexBytes(row.ansi)) << row.utf8;
  }
}

TEST(AnsiUtf8, UnderCodePage1252) {
  VORNELIX_NEEDS_ANSI_CODE_PAGE(1252);
  EXPECT_EQ(AnsiToUtf8(HexBytes("C4 E3 BA C3")),
            HexBytes("C3 84 C3 A3 C2 BA C3 83"));
  EXPECT_EQ(AnsiToUtf8(HexBytes("80")), HexBytes("E2 82 AC"));
  EXPECT_EQ(Utf8ToAnsi(HexBytes("C3 84 C3 A3 C2 BA C3 83")),
            HexBytes("C4 E3 BA C3"));
  EXPECT_EQ(Utf8ToAnsi(HexBytes("E4 B8 AD")), HexBytes("3F"));
}

TEST(Codepage, LeaveTheRunTimeLocaleAlone) {
  const char *const names[] = {"C.UTF-8", "English_United States.1252", "C"};
  test::LocaleSwitch locale(names);
  const std::string in_force = std::setlocale(LC_ALL, nullptr);
  EXPECT_EQ(WideToGbk(Units({0x4E2D})).value, HexBytes("D6 D0"));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), in_force);
  EXPECT_EQ(GbkToWide(HexBytes("D6 D0")).value, Units({0x4E2D}));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), in_force)
      << "not forced back to \"C\"";
  AnsiToUtf8(HexBytes("41 D6 D0"));
  Utf8ToAnsi(HexBytes("41 E4 B8 AD"));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), in_force);
}

VORNELIX_TEST_ANSI_CODE_PAGE_IS_THE_ONE_ASKED_FOR()

} // namespace
} // namespace vornelix::encoding
