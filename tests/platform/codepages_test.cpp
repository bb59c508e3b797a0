// The code-page converters of the platform interface, one source for both
// implementations: on the host it proves the stand-in, cross-compiled it
// pins what the Windows build gets from the system (run under wine). Rows
// where the host follows wine's reading of Windows and real Windows may
// differ say so; tests/encoding/differential.sh compares the two
// implementations case by case.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/code_page_test_util.h"
#include "platform/platform.h"
#include "support/refusals.h"

namespace vornelix::platform {
namespace {

using test::Bytes;
using test::HasReason;
using test::HexBytes;
using test::Units;

template <typename In, typename Out>
using Converter = int32_t (*)(const In *, int32_t, Out *, int32_t);

// Measures, converts into exactly that room and checks that both calls
// agree, as the callers rely on. nullopt when the converter refuses.
template <typename In, typename Out>
std::optional<BasicString<Out>> Convert(Converter<In, Out> convert,
                                        const BasicString<In> &input) {
  const int32_t count = static_cast<int32_t>(input.size());
  const int32_t needed = convert(input.data(), count, nullptr, 0);
  std::vector<Out> out(static_cast<size_t>(needed > 0 ? needed : 0) + 1);
  const int32_t written = convert(input.data(), count, out.data(), needed);
  EXPECT_EQ(written, needed) << "measured and converted sizes differ";
  if (written < 0) {
    return std::nullopt;
  }
  return BasicString<Out>(out.data(), static_cast<size_t>(written));
}

template <typename In, typename Out>
using StrictConverter = Result<int32_t> (*)(const In *, int32_t, Out *,
                                            int32_t);

// The same for the strict converters, which also say why they refuse: the
// measuring call and the converting one must give the same reason.
template <typename In, typename Out>
std::optional<BasicString<Out>> Convert(StrictConverter<In, Out> convert,
                                        const BasicString<In> &input) {
  const int32_t count = static_cast<int32_t>(input.size());
  const Result<int32_t> needed = convert(input.data(), count, nullptr, 0);
  if (!needed.ok()) {
    EXPECT_EQ(needed.value, -1);
    return std::nullopt;
  }
  std::vector<Out> out(static_cast<size_t>(needed.value) + 1);
  const Result<int32_t> written =
      convert(input.data(), count, out.data(), needed.value);
  EXPECT_TRUE(written.ok() && written.value == needed.value)
      << "measured and converted sizes differ";
  return BasicString<Out>(out.data(), static_cast<size_t>(written.value));
}

std::optional<ByteString> ToCp936(const WideString &text) {
  return Convert(&WideToCp936, text);
}
std::optional<WideString> FromCp936(const ByteString &bytes) {
  return Convert(&Cp936ToWide, bytes);
}

bool IsSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}
bool IsLead(uint8_t byte) {
  return byte >= 0x81 && byte <= 0xFE;
}
bool IsTrail(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// --- Code page 936, all or nothing ------------------------------------------

TEST(Cp936, KnownCharactersConvertBothWays) {
  const struct {
    char16_t unit;
    const char *bytes;
  } rows[] = {
      {u'A', "41"},      {0x007F, "7F"},    {0x4E2D, "D6 D0"},
      {0x4F60, "C4 E3"}, {0x597D, "BA C3"}, {0x4E16, "CA C0"},
      {0x754C, "BD E7"}, {0x00E9, "A8 A6"}, {0x3000, "A1 A1"},
      {0x20AC, "80"},    {0x9FA5, "FD 9B"}, {0xFA29, "FE 4F"},
      {0xE000, "AA A1"}, // the user-defined areas map to private use
      {0xE765, "A7 A0"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned{row.unit});
    EXPECT_EQ(ToCp936(Units({row.unit})), HexBytes(row.bytes));
    EXPECT_EQ(FromCp936(HexBytes(row.bytes)), Units({row.unit}));
  }
}

TEST(Cp936, BestFitSubstitutesCountAsConverted) {
  const struct {
    char16_t unit;
    const char *bytes;
    char16_t back;
  } rows[] = {
      {0x00A5, "A3 A4", 0xFFE5}, // yen sign -> fullwidth yen sign
      {0x00A6, "7C", u'|'},      {0x00B2, "32", u'2'},
      {0x3197, "D6 D0", 0x4E2D}, // ideographic annotation middle mark
      {0x00A2, "A1 E9", 0xFFE0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned{row.unit});
    EXPECT_EQ(ToCp936(Units({row.unit})), HexBytes(row.bytes));
    EXPECT_EQ(FromCp936(HexBytes(row.bytes)), Units({row.back}));
  }
}

// Every unit: a surrogate never converts; a unit that converts comes back
// as itself, or as the character its best fit stands for, which converts
// to the same code; a unit that does not convert fails any text it is in.
TEST(Cp936, EveryUnitConvertsBackOrFailsTheWholeText) {
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    const std::optional<ByteString> code = ToCp936(Units({unit}));
    if (IsSurrogate(unit)) {
      ASSERT_FALSE(code.has_value()) << "U+" << std::hex << u;
      continue;
    }
    if (!code.has_value()) {
      ASSERT_FALSE(ToCp936(Units({u'a', unit, u'b'})).has_value())
          << "U+" << std::hex << u;
      continue;
    }
    ASSERT_TRUE(code->size() == 1 || code->size() == 2)
        << "U+" << std::hex << u;
    const std::optional<WideString> back = FromCp936(*code);
    if (u == 0xF8F5) {
      // The one exception: it converts to the byte 0xFF, which the strict
      // reading refuses since the byte alone stands for nothing but it.
      ASSERT_EQ(*code, HexBytes("FF"));
      ASSERT_FALSE(back.has_value());
      continue;
    }
    ASSERT_TRUE(back.has_value() && back->size() == 1) << "U+" << std::hex << u;
    if ((*back)[0] != unit) {
      ASSERT_EQ(ToCp936(*back), code) << "U+" << std::hex << u;
    }
    if (u < 0x80) {
      ASSERT_EQ(*code, Bytes({static_cast<uint8_t>(u)}));
    }
  }
}

TEST(Cp936, TextsWithSurrogatesFail) {
  const WideString texts[] = {
      Units({u'a', 0xD83D, 0xDE00, u'b'}), // U+1F600 amid ASCII
      Units({0xD840, 0xDC00}),             // U+20000, a CJK ideograph
      Units({0x4E2D, 0xD800}),             // unpaired high at the end
      Units({0xDC00, 0x4E2D}),             // unpaired low at the start
      Units({0xDE00, 0xD83D}),             // a pair in the wrong order
  };
  for (const WideString &text : texts) {
    EXPECT_FALSE(ToCp936(text).has_value()) << Printable(text);
  }
}

// Every single byte and every two-byte sequence: valid exactly when the
// lead-byte rules hold (and 0xFF, which maps only to a private-use unit,
// never alone), and then the units convert back to the same bytes. The
// system table defines every code in the trail ranges, like the host one.
TEST(Cp936, EveryByteAndPairFollowsTheLeadByteRules) {
  auto single_ok = [](uint8_t b) { return !IsLead(b) && b != 0xFF; };
  for (unsigned first = 1; first <= 0xFF; ++first) {
    const uint8_t b1 = static_cast<uint8_t>(first);
    const std::optional<WideString> one = FromCp936(Bytes({b1}));
    ASSERT_EQ(one.has_value(), single_ok(b1)) << std::hex << first;
    if (one.has_value()) {
      ASSERT_EQ(ToCp936(*one), Bytes({b1})) << std::hex << first;
    }
    for (unsigned second = 1; second <= 0xFF; ++second) {
      const uint8_t b2 = static_cast<uint8_t>(second);
      const ByteString pair = Bytes({b1, b2});
      const bool valid =
          IsLead(b1) ? IsTrail(b2) : single_ok(b1) && single_ok(b2);
      const std::optional<WideString> units = FromCp936(pair);
      ASSERT_EQ(units.has_value(), valid) << std::hex << first << ' ' << second;
      if (valid) {
        ASSERT_EQ(units->size(), IsLead(b1) ? 1u : 2u);
        ASSERT_EQ(ToCp936(*units), pair) << std::hex << first << ' ' << second;
      }
    }
  }
}

TEST(Cp936, ReportsTooLittleRoomAndAcceptsNothing) {
  const WideString text = Units({u'a', 0x4E2D});
  uint8_t bytes[4] = {};
  EXPECT_EQ(WideToCp936(text.data(), 2, nullptr, 0).value, 3);
  const Result<int32_t> split = WideToCp936(text.data(), 2, bytes, 2);
  EXPECT_EQ(split.value, -1) << "a two-byte code is never split";
  EXPECT_TRUE(HasReason(split, Error::kNoRoom));
  EXPECT_EQ(WideToCp936(text.data(), 2, bytes, 0).error, Error::kNoRoom);
  EXPECT_TRUE(WideToCp936(text.data(), 0, bytes, 4).ok());
  EXPECT_EQ(WideToCp936(text.data(), 0, bytes, 4).value, 0);

  const ByteString gbk = HexBytes("61 D6 D0");
  char16_t units[4] = {};
  EXPECT_EQ(Cp936ToWide(gbk.data(), 3, nullptr, 0).value, 2);
  EXPECT_TRUE(HasReason(Cp936ToWide(gbk.data(), 3, units, 1), Error::kNoRoom));
  EXPECT_EQ(Cp936ToWide(gbk.data(), 3, units, 1).value, -1);
  EXPECT_EQ(Cp936ToWide(gbk.data(), 0, units, 4).value, 0);
  const Result<int32_t> cut = Cp936ToWide(gbk.data(), 2, units, 4);
  EXPECT_EQ(cut.value, -1) << "a lead byte cut off by the count";
  EXPECT_TRUE(HasReason(cut, Error::kTruncatedCode, 1));
}

// With room for two bytes a unit, as the library's callers give (the
// host's loop without a test of the room), the result is the same as in
// exact room and not a byte past it is written, whichever width the
// last code has.
TEST(Cp936, RoomyConversionWritesOnlyTheResult) {
  const struct {
    WideString text;
    const char *bytes;
  } rows[] = {
      {Units({u'a', 0x4E2D, u'b'}), "61 D6 D0 62"},
      {Units({0x4E2D, u'a', 0x6587}), "D6 D0 61 CE C4"},
      {Units({u'a', u'b', u'c', u'd', u'e'}), "61 62 63 64 65"},
      {Units({u'z'}), "7A"},
      {Units({0x00A5, u'x', 0x00E9}), "A3 A4 78 A8 A6"}, // best fit first
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.bytes);
    const int32_t count = static_cast<int32_t>(row.text.size());
    std::vector<uint8_t> out(static_cast<size_t>(2 * count) + 4, 0xEE);
    const Result<int32_t> written =
        WideToCp936(row.text.data(), count, out.data(), 2 * count);
    const ByteString expected = HexBytes(row.bytes);
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written.value, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(ByteString(out.data(), expected.size()), expected);
    for (size_t i = expected.size(); i < out.size(); ++i) {
      EXPECT_EQ(out[i], 0xEE) << "byte " << i << " past the result";
    }
  }
}

// Why and where a strict conversion stops: on the host the one pass says
// it, on Windows the failure path finds it again (the DLLs' build, which
// has none, only that it stops: support/refusals.h). Both directions,
// with and without room for the result.
TEST(Cp936, RefusalsSayWhyAndWhere) {
  const struct {
    WideString text;
    size_t position;
  } texts[] = {
      {Units({u'a', 0xD83D, 0xDE00, u'b'}), 1}, // a pair counts from its start
      {Units({0x4E2D, u'x', 0xD800}), 2},       // an unpaired high at the end
      {Units({0xDC00, 0x4E2D}), 0},             // an unpaired low at the start
      {Units({u'a', u'b', 0x4E2D, 0x0E01}), 3}, // Thai, outside the code page
  };
  for (const auto &row : texts) {
    SCOPED_TRACE(Printable(row.text));
    uint8_t out[16];
    const int32_t count = static_cast<int32_t>(row.text.size());
    for (uint8_t *target : {static_cast<uint8_t *>(nullptr), out}) {
      const Result<int32_t> result =
          WideToCp936(row.text.data(), count, target, sizeof out);
      EXPECT_EQ(result.value, -1);
      EXPECT_TRUE(HasReason(result, Error::kNoGbkForm, row.position));
    }
  }
  const struct {
    const char *bytes;
    Error error;
    size_t position;
  } byte_rows[] = {
      {"61 81", Error::kTruncatedCode, 1},
      {"61 81 20 62", Error::kInvalidTrail, 1},
      {"81 7F", Error::kInvalidTrail, 0},
      {"D6 D0 81 FF", Error::kInvalidTrail, 2},
      {"D6 D0 FF 61", Error::kUndefinedCode, 2},
  };
  for (const auto &row : byte_rows) {
    SCOPED_TRACE(row.bytes);
    const ByteString bytes = HexBytes(row.bytes);
    char16_t out[16];
    const int32_t count = static_cast<int32_t>(bytes.size());
    for (char16_t *target : {static_cast<char16_t *>(nullptr), out}) {
      const Result<int32_t> result =
          Cp936ToWide(bytes.data(), count, target, 16);
      EXPECT_EQ(result.value, -1);
      EXPECT_TRUE(HasReason(result, row.error, row.position));
    }
  }
}

// --- The ANSI code page, with the system's replacements ----------------------

class Ansi936 : public testing::Test {
protected:
  void SetUp() override { VORNELIX_NEEDS_ANSI_CODE_PAGE(936); }
};

TEST_F(Ansi936, BytesReadWithReplacements) {
  const struct {
    const char *bytes;
    WideString units;
  } rows[] = {
      {"41 D6 D0 42", Units({u'A', 0x4E2D, u'B'})},
      {"80", Units({0x20AC})},
      {"FF", Units({0xF8F5})}, // kept here, refused by the strict reading
      {"D6", Units({u'?'})},   // a lead byte at the end
      {"41 D6", Units({u'A', u'?'})},
      // The byte after a lead byte is taken as its trail whatever it is, so
      // the digit is lost. Seen under wine; real Windows may keep it.
      {"81 31 32", Units({u'?', u'2'})},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Convert(&AnsiToWide, HexBytes(row.bytes)), row.units)
        << row.bytes;
  }
}

TEST_F(Ansi936, UnitsWrittenWithReplacements) {
  const struct {
    WideString units;
    const char *bytes;
  } rows[] = {
      {Units({u'A', 0x4E2D}), "41 D6 D0"},
      {Units({0x00A5}), "A3 A4"}, // best fit
      {Units({0x0080}), "3F"},    // no form: the default character
      {Units({0xFFFD}), "3F"},
      {Units({0xD800}), "3F"},
      {Units({0xD83D, 0xDE00}), "3F 3F"}, // one per unit (as wine does)
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Convert(&WideToAnsi, row.units), HexBytes(row.bytes))
        << Printable(row.units);
  }
}

// With flags 0 the ANSI direction gives what the strict one gives wherever
// that succeeds, and the default character where it fails.
TEST_F(Ansi936, EveryUnitAsTheStrictConversionOrTheDefaultCharacter) {
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const WideString unit = Units({static_cast<char16_t>(u)});
    const std::optional<ByteString> strict = ToCp936(unit);
    ASSERT_EQ(Convert(&WideToAnsi, unit),
              strict.has_value() ? *strict : HexBytes("3F"))
        << "U+" << std::hex << u;
  }
}

TEST_F(Ansi936, ReportsTooLittleRoom) {
  const ByteString bytes = HexBytes("41 D6 D0");
  char16_t units[2] = {};
  EXPECT_EQ(AnsiToWide(bytes.data(), 3, units, 1), 0);
  const WideString text = Units({u'A', 0x4E2D});
  uint8_t out[3] = {};
  EXPECT_EQ(WideToAnsi(text.data(), 2, out, 2), 0);
}

// --- The ANSI code page, strictly, and its characters -----------------------

// The code pages an ANSI installer's strings are tested under; the host
// build's is 936.
using AnsiCodePage = test::AnsiCodePageTest;

// Bytes that are not text of the code page are refused as a whole, where
// the replacing reading (Ansi936 above) would swallow or replace them.
TEST_F(AnsiCodePage, StrictReadingRefusesBytesThatAreNotText) {
  using Units16 = std::optional<WideString>;
  const Units16 refused;
  const struct {
    const char *bytes;
    Units16 cp936, cp1252, cp65001;
  } rows[] = {
      {"41 42", Units({u'A', u'B'}), Units({u'A', u'B'}), Units({u'A', u'B'})},
      {"41 D6 D0", Units({u'A', 0x4E2D}), Units({u'A', 0x00D6, 0x00D0}),
       refused},
      // A lead byte before a byte that cannot follow it: the space is kept
      // nowhere, the text is refused. (1252 reads 0x81 as U+0081, seen
      // under wine.)
      {"81 20 78", refused, Units({0x0081, u' ', u'x'}), refused},
      {"41 D6", refused, Units({u'A', 0x00D6}), refused},
      {"FF", refused, Units({0x00FF}), refused},
      {"80", Units({0x20AC}), Units({0x20AC}), refused},
      {"E4 B8 AD", refused, Units({0x00E4, 0x00B8, 0x00AD}), Units({0x4E2D})},
      {"E4 B8", Units({0x6D93}), Units({0x00E4, 0x00B8}), refused},
      {"ED A0 80", Units({0x980E, 0x20AC}), Units({0x00ED, 0x00A0, 0x20AC}),
       refused}, // a surrogate in UTF-8
      {"C0 80", Units({0x7EAE}), Units({0x00C0, 0x20AC}), refused},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Convert(&AnsiToWideStrict, HexBytes(row.bytes)),
              For(row.cp936, row.cp1252, row.cp65001))
        << row.bytes << " under " << code_page_;
  }
  const ByteString stray = HexBytes(code_page_ == 1252 ? "" : "61 81 20");
  if (!stray.empty()) {
    char16_t out[8] = {};
    const Result<int32_t> read = AnsiToWideStrict(stray.data(), 3, out, 8);
    EXPECT_EQ(read.error, Error::kNotAnsiText);
    EXPECT_EQ(read.value, -1);
  }
}

// Where a character of an ANSI installer's strings starts and ends: a lead
// byte and the byte after it under 936, every byte alone under 1252, a
// whole sequence or its longest start that no byte continues under 65001.
TEST_F(AnsiCodePage, CharacterSizesAreThoseOfTheCodePage) {
  const struct {
    const char *bytes;
    size_t cp936, cp1252, cp65001;
  } rows[] = {
      {"41 42", 1, 1, 1},
      {"81 5C", 2, 1, 1},
      {"D6", 1, 1, 1}, // a lead byte at the end
      {"80 41", 1, 1, 1},
      {"E4 B8 AD", 2, 1, 3},
      {"E4 B8", 2, 1, 2}, // the start of a sequence that the end cuts short
      {"E4 41", 2, 1, 1},
      {"C3 A9 41", 2, 1, 2},
      {"F0 9F 98 80", 2, 1, 4},
      {"F0 9F 98 41", 2, 1, 3},
      {"ED A0 80", 2, 1, 1},    // a surrogate
      {"E0 80 80", 2, 1, 1},    // overlong
      {"F4 90 80 80", 2, 1, 1}, // past U+10FFFF
      {"C0 80", 2, 1, 1},
      {"B8 AD", 2, 1, 1}, // a continuation byte starts no sequence
  };
  for (const auto &row : rows) {
    const ByteString bytes = HexBytes(row.bytes);
    EXPECT_EQ(AnsiCharacterSize(bytes.data(), bytes.size()),
              For(row.cp936, row.cp1252, row.cp65001))
        << row.bytes << " under " << code_page_;
  }
  // Every byte of 936 and 1252 before "A": two exactly for the lead bytes.
  if (code_page_ != 65001) {
    for (unsigned byte = 0; byte < 0x100; ++byte) {
      const uint8_t pair[2] = {static_cast<uint8_t>(byte), 0x41};
      const bool lead = code_page_ == 936 && byte >= 0x81 && byte <= 0xFE;
      EXPECT_EQ(AnsiCharacterSize(pair, 2), lead ? 2u : 1u)
          << "byte 0x" << std::hex << byte;
    }
  }
}

// --- UTF-8
// ---------------------------------------------------------------------

TEST(Utf8, ReadsValidAndInvalidSequences) {
  const struct {
    const char *bytes;
    WideString units;
  } rows[] = {
      {"41 C3 A9", Units({u'A', 0x00E9})},
      {"E4 B8 AD", Units({0x4E2D})},
      {"EF BF BF", Units({0xFFFF})},
      {"F0 9F 98 80", Units({0xD83D, 0xDE00})},
      {"F4 8F BF BF", Units({0xDBFF, 0xDFFF})},
      // One U+FFFD for each invalid sequence: a stray continuation byte, a
      // lead byte that no sequence has, and a lead byte without enough
      // continuation bytes, which ends at the first byte that is none.
      {"80", Units({0xFFFD})},
      {"BF 41", Units({0xFFFD, u'A'})},
      {"F5 80", Units({0xFFFD, 0xFFFD})},
      {"FF FE", Units({0xFFFD, 0xFFFD})},
      {"E4 B8 41", Units({0xFFFD, u'A'})},
      {"E4 41", Units({0xFFFD, u'A'})},
      {"E4 B8 E4 B8 AD", Units({0xFFFD, 0x4E2D})},
      {"41 C3", Units({u'A', 0xFFFD})},
      {"E4 B8", Units({0xFFFD})},
      {"F0 9F 98", Units({0xFFFD})},
      // Overlong forms, surrogates and code points above U+10FFFF: the
      // sequence ends after the byte that shows the fault (before it for
      // the last kind), the rest are stray continuation bytes.
      {"C0 80", Units({0xFFFD, 0xFFFD})},
      {"C1 BF", Units({0xFFFD, 0xFFFD})},
      {"E0 80 80", Units({0xFFFD, 0xFFFD})},
      {"E0 9F BF", Units({0xFFFD, 0xFFFD})},
      {"F0 80 80 80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"F0 8F BF BF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"ED A0 80", Units({0xFFFD, 0xFFFD})},
      {"ED BF BF", Units({0xFFFD, 0xFFFD})},
      {"ED A0 BD ED B8 80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"F4 90 80 80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      // A sequence that would need bytes past the end of the text takes the
      // rest of it, ASCII included. Seen under wine, for texts passed with
      // their terminator as the Windows build passes them; real Windows
      // may keep the letter.
      {"F0 41", Units({0xFFFD})},
      {"F0 9F", Units({0xFFFD})},
      {"F0 9F 41", Units({0xFFFD, u'A'})},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Convert(&Utf8ToWide, HexBytes(row.bytes)), row.units)
        << row.bytes;
  }
}

TEST(Utf8, WritesUnpairedSurrogatesAsReplacement) {
  const struct {
    WideString units;
    const char *bytes;
  } rows[] = {
      {Units({u'A', 0x00E9, 0x4E2D}), "41 C3 A9 E4 B8 AD"},
      {Units({0xD83D, 0xDE00}), "F0 9F 98 80"},
      {Units({0xD800}), "EF BF BD"},
      {Units({0xDFFF, u'A'}), "EF BF BD 41"},
      {Units({0xDE00, 0xD83D}), "EF BF BD EF BF BD"},
      {Units({0xD83D, 0xD83D, 0xDE00}), "EF BF BD F0 9F 98 80"},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Convert(&WideToUtf8, row.units), HexBytes(row.bytes))
        << Printable(row.units);
  }
}

TEST(Utf8, EveryUnitAndSampledPairsRoundTrip) {
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const WideString unit = Units({static_cast<char16_t>(u)});
    const std::optional<ByteString> utf8 = Convert(&WideToUtf8, unit);
    ASSERT_TRUE(utf8.has_value());
    ASSERT_EQ(utf8->size(), u < 0x80    ? 1u
                            : u < 0x800 ? 2u
                                        : 3u)
        << std::hex << u;
    if (!IsSurrogate(unit[0])) {
      ASSERT_EQ(Convert(&Utf8ToWide, *utf8), unit) << "U+" << std::hex << u;
    }
  }
  for (uint32_t high = 0xD800; high <= 0xDBFF; high += 0x3F) {
    for (uint32_t low = 0xDC00; low <= 0xDFFF; low += 0x3F) {
      const WideString pair =
          Units({static_cast<char16_t>(high), static_cast<char16_t>(low)});
      const std::optional<ByteString> utf8 = Convert(&WideToUtf8, pair);
      ASSERT_TRUE(utf8.has_value() && utf8->size() == 4);
      ASSERT_EQ(Convert(&Utf8ToWide, *utf8), pair);
    }
  }
}

TEST(Utf8, ReportsTooLittleRoom) {
  const ByteString bytes = HexBytes("41 F0 9F 98 80");
  char16_t units[2] = {};
  EXPECT_EQ(Utf8ToWide(bytes.data(), 5, nullptr, 0), 3);
  EXPECT_EQ(Utf8ToWide(bytes.data(), 5, units, 2), 0);
  const WideString text = Units({u'A', 0x4E2D});
  uint8_t out[3] = {};
  EXPECT_EQ(WideToUtf8(text.data(), 2, out, 3), 0)
      << "a character is never split";
  EXPECT_EQ(WideToUtf8(text.data(), 0, out, 3), 0);
}

VORNELIX_TEST_ANSI_CODE_PAGE_IS_THE_ONE_ASKED_FOR()

} // namespace
} // namespace vornelix::platform
