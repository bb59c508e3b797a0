// The work of GbkToUtf8 and Utf8ToGbk (GbkToUtf8Work, Utf8ToGbkWork) as a
// Unicode installer sees it (Utf8CarrierOf, TextOfUtf8Carrier):
// the examples of what they give under ANSI code page 936 and 1252, and,
// under 936, a property over fixed-seed random texts: a text passes exactly
// when its UTF-8 bytes pair up as code page 936, the result carries those
// bytes, and TextOfUtf8Carrier undoes it.
#include <gtest/gtest.h>

#include <random>

#include "encoding/codepage.h"
#include "platform/code_page_test_util.h"
#include "plugin/export_work.h"
#include "support/work_on_text.h"

namespace vornelix::plugin {
namespace {

using test::Bytes;
using test::Units;

WideString Utf8CarrierOf(const WideString &text) {
  return test::OnText(GbkToUtf8Work, text);
}
WideString TextOfUtf8Carrier(const WideString &carrier) {
  return test::OnText(Utf8ToGbkWork, carrier);
}

class Under936 : public testing::Test {
protected:
  void SetUp() override { VORNELIX_NEEDS_ANSI_CODE_PAGE(936); }
};

TEST_F(Under936, GbkToUtf8KnownTexts) {
  const struct {
    WideString text;
    WideString result;
  } rows[] = {
      {W(u"abc"), W(u"abc")},
      {Units({0x4F60, 0x597D}),
       Units({0x6D63, 0x72B2, 0x30BD})}, // E4 BD A0 E5 A5 BD
      {Units({u'A', 0x4E2D, u'B'}),
       Units({u'A', 0x6D93, 0x747D})},               // ... AD 42: B taken in
      {Units({0x4E2D}), WideString()},               // AD is the last byte
      {Units({0x4E2D, u'1'}), WideString()},         // AD 31
      {Units({0x4E2D, u' '}), WideString()},         // AD 20
      {Units({u'a', 0xD83D, 0xDE00}), WideString()}, // no GBK form
      {WideString(), WideString()},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Utf8CarrierOf(row.text), row.result) << Printable(row.text);
  }
}

TEST_F(Under936, Utf8ToGbkKnownTexts) {
  const struct {
    WideString carrier;
    WideString result;
  } rows[] = {
      {Units({0x6D63, 0x72B2, 0x30BD}), Units({0x4F60, 0x597D})},
      {Units({u'A', 0x6D93, 0x747D}), Units({u'A', 0x4E2D, u'B'})},
      {W(u"abc"), W(u"abc")},
      // Carried bytes that are no UTF-8: each invalid sequence becomes
      // U+FFFD and then the default character.
      {Units({0x4E2D}), W(u"??")}, // D6 D0
      {Units({u'a', 0xD83D, 0xDE00}), WideString()},
      {WideString(), WideString()},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(TextOfUtf8Carrier(row.carrier), row.result)
        << Printable(row.carrier);
  }
}

// The bytes of `text` in UTF-8, written out here rather than taken from the
// code under test. BMP only.
ByteString Utf8Of(const WideString &text) {
  ByteString out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned u = text[i];
    if (u < 0x80) {
      out.Append(static_cast<uint8_t>(u));
    } else if (u < 0x800) {
      out.Append(static_cast<uint8_t>(0xC0 | u >> 6));
      out.Append(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    } else {
      out.Append(static_cast<uint8_t>(0xE0 | u >> 12));
      out.Append(static_cast<uint8_t>(0x80 | (u >> 6 & 0x3F)));
      out.Append(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// Whether `bytes` read from the start as code page 936 pair up: every byte
// 0x81-0xFE takes a valid trail, and 0xFF never stands alone.
bool PairsUpAs936(const ByteString &bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b >= 0x81 && b <= 0xFE) {
      if (i + 1 == bytes.size()) {
        return false;
      }
      const uint8_t t = bytes[++i];
      if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE))) {
        return false;
      }
    } else if (b == 0xFF) {
      return false;
    }
  }
  return true;
}

TEST_F(Under936, RandomTextsPassExactlyWhenTheirUtf8PairsUp) {
  // Characters with a code of their own (no best fit), from one to three
  // bytes of UTF-8, and ASCII that can and cannot be a trail byte.
  const char16_t alphabet[] = {u'a',   u'Z',   u'1',   u' ',   u'~',   u'@',
                               0x00E9, 0x00B7, 0x0101, 0x4E2D, 0x4F60, 0x597D,
                               0x754C, 0x3000, 0x20AC, 0xFF01};
  std::mt19937 random(936);
  std::uniform_int_distribution<size_t> pick(
      0, sizeof alphabet / sizeof alphabet[0] - 1);
  std::uniform_int_distribution<size_t> length(1, 12);
  int passed = 0;
  for (int round = 0; round < 3000; ++round) {
    WideString text;
    for (size_t n = length(random); n > 0; --n) {
      text.Append(alphabet[pick(random)]);
    }
    const ByteString utf8 = Utf8Of(text);
    const WideString carrier = Utf8CarrierOf(text);
    ASSERT_EQ(!carrier.empty(), PairsUpAs936(utf8)) << Printable(text);
    if (carrier.empty()) {
      continue;
    }
    ++passed;
    ASSERT_EQ(encoding::WideToGbk(carrier).value, utf8) << Printable(text);
    ASSERT_EQ(TextOfUtf8Carrier(carrier), text) << Printable(text);
  }
  EXPECT_GT(passed, 300) << "the alphabet should let a fair share through";
}

TEST(Under1252, BothDirections) {
  VORNELIX_NEEDS_ANSI_CODE_PAGE(1252);
  // U+4F60 U+597D -> C4 E3 BA C3, read as 1252 U+00C4 U+00E3 U+00BA U+00C3,
  // whose UTF-8 form read as code page 936 is U+811B U+832B U+6F5E U+8119.
  const WideString text = Units({0x4F60, 0x597D});
  const WideString carrier = Units({0x811B, 0x832B, 0x6F5E, 0x8119});
  EXPECT_EQ(Utf8CarrierOf(text), carrier);
  EXPECT_EQ(TextOfUtf8Carrier(carrier), text);
  EXPECT_EQ(Utf8CarrierOf(W(u"abc")), W(u"abc"));
  EXPECT_EQ(TextOfUtf8Carrier(W(u"abc")), W(u"abc"));
}

// The _acp936 registration asks for 936: a wine without the locale fails
// here instead of skipping every Under936 case.
TEST(Environment, AnsiCodePageIsTheOneAskedFor) {
  const unsigned expected = test::ExpectedAnsiCodePage();
  if (expected == 0) {
    GTEST_SKIP() << "no code page asked for";
  }
  EXPECT_EQ(test::AnsiCodePage(), expected);
}

} // namespace
} // namespace vornelix::plugin
