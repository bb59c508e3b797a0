// The byte searches of ANSI installers: a naive reference over every start
// on a small alphabet of ASCII, lead and second bytes (any code page), and
// a table of the character-start cases under code pages 936, 1252 and
// 65001 (UTF-8).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/code_page_test_util.h"
#include "platform/platform.h"
#include "platform/utf8_character.h"
#include "search/byte_search.h"

namespace vornelix::search {
namespace {

using test::HexBytes;

// The size of the character at h[i] straight from its definition for the
// run's code page: a lead byte (0x81-0xFE under 936) takes the byte after
// it, when there is one; under 65001 a UTF-8 sequence or the start of one
// (whose own rule tests/platform holds to RFC 3629); every byte alone
// otherwise.
size_t CharacterSize(const ByteString &h, size_t i) {
  const unsigned code_page = test::AnsiCodePage();
  if (code_page == 65001) {
    return platform::Utf8CharacterSize(h.data() + i, h.size() - i);
  }
  const bool lead = code_page == 936 && h[i] >= 0x81 && h[i] <= 0xFE;
  return lead && i + 1 < h.size() ? 2u : 1u;
}

// Character starts stepping from the first byte; the end counts.
std::vector<bool> Starts(const ByteString &h) {
  std::vector<bool> starts(h.size() + 1, false);
  size_t i = 0;
  while (i < h.size()) {
    starts[i] = true;
    i += CharacterSize(h, i);
  }
  starts[h.size()] = true;
  return starts;
}

bool OccursAt(const ByteString &h, const ByteString &n, int32_t i) {
  for (size_t k = 0; k < n.size(); ++k) {
    if (h[static_cast<size_t>(i) + k] != n[k]) {
      return false;
    }
  }
  return true;
}

int32_t ReferenceFind(const ByteString &h, const ByteString &n, int32_t s) {
  const int32_t hl = static_cast<int32_t>(h.size());
  const int32_t nl = static_cast<int32_t>(n.size());
  const std::vector<bool> starts = Starts(h);
  for (int32_t i = s < 0 ? hl + 1 : s; i + nl <= hl; ++i) {
    if (starts[static_cast<size_t>(i)] && OccursAt(h, n, i)) {
      return i;
    }
  }
  return -1;
}

int32_t ReferenceReverseFind(const ByteString &h, const ByteString &n,
                             int32_t s) {
  const int32_t hl = static_cast<int32_t>(h.size());
  const int32_t nl = static_cast<int32_t>(n.size());
  const std::vector<bool> starts = Starts(h);
  for (int32_t i = s <= 0 || s > hl ? hl : s; i >= 0; --i) {
    if (i + nl <= hl && starts[static_cast<size_t>(i)] && OccursAt(h, n, i)) {
      return i;
    }
  }
  return -1;
}

ByteString RandomBytes(std::mt19937 &random, size_t max_length) {
  // "a", "\" (a second byte in 936), two lead bytes of 936, and the lead
  // and a continuation byte of a three-byte UTF-8 sequence.
  static const uint8_t kBytes[] = {0x61, 0x5C, 0xD6, 0x81, 0xE4, 0xB8};
  ByteString bytes;
  const size_t length = random() % (max_length + 1);
  for (size_t i = 0; i < length; ++i) {
    bytes.Append(kBytes[random() % sizeof kBytes]);
  }
  return bytes;
}

TEST(ByteSearchTest, AgreesWithTheReferenceOnEveryStart) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 3000; ++round) {
    const ByteString h = RandomBytes(random, 12);
    const ByteString n = RandomBytes(random, 4);
    for (int32_t s = -2; s <= static_cast<int32_t>(h.size()) + 2; ++s) {
      ASSERT_EQ(FindFrom(h, n, s), ReferenceFind(h, n, s))
          << testing::PrintToString(h) << " / " << testing::PrintToString(n)
          << " from " << s;
      ASSERT_EQ(FindLastFrom(h, n, s), ReferenceReverseFind(h, n, s))
          << testing::PrintToString(h) << " / " << testing::PrintToString(n)
          << " from " << s;
    }
  }
}

// The same searches give other answers under a code page with lead bytes
// (936), one without (1252) and UTF-8 (65001).
TEST(ByteSearchTest, MatchesStartOnlyWhereCharactersStart) {
  const unsigned code_page = test::AnsiCodePage();
  const unsigned asked = test::ExpectedAnsiCodePage();
  ASSERT_TRUE(asked == 0 || asked == code_page)
      << "running under " << code_page;
  if (code_page != 936 && code_page != 1252 && code_page != 65001) {
    GTEST_SKIP() << "ANSI code page " << code_page;
  }
  const struct {
    const char *label;
    bool reverse;
    const char *haystack, *needle;
    int32_t start;
    int32_t at936, at1252, at65001;
  } rows[] = {
      // U+4E57 is 81 5C: its second byte is "\".
      {"\\ after a character ending in 5C", false, "81 5C 5C", "5C", 0, 2, 1,
       1},
      {"\\ from inside that character", false, "81 5C 5C", "5C", 1, 2, 1, 1},
      {"\\ only as a second byte", false, "41 81 5C", "5C", 0, -1, 2, 2},
      {"\\ backwards", true, "5C 81 5C", "5C", 0, 0, 2, 2},
      {"a pair across two characters", false, "D6 D0 D6 D0", "D0 D6", 0, -1, 1,
       1},
      {"a pair from inside a character", false, "D6 D0 D6 D0", "D6 D0", 1, 2, 2,
       2},
      {"a pair backwards from inside", true, "D6 D0 D6 D0", "D6 D0", 3, 2, 2,
       2},
      // The byte after a lead byte is its second byte whatever it is.
      {"a digit after a lead byte", false, "61 81 31 32", "31", 0, -1, 2, 2},
      {"the digit after that", false, "61 81 31 32", "32", 0, 3, 3, 3},
      {"a lead byte at the end", false, "41 D6", "D6", 0, 1, 1, 1},
      // "a", U+4E2D in UTF-8 (E4 B8 AD), "b": under 936 E4 B8 and AD 62
      // are two characters.
      {"the inside of a UTF-8 character", false, "61 E4 B8 AD 62", "B8 AD", 0,
       -1, 2, -1},
      {"the last byte of a UTF-8 character", false, "61 E4 B8 AD 62", "AD", 0,
       3, 3, -1},
      {"a UTF-8 character whole", false, "61 E4 B8 AD 62", "E4 B8 AD", 0, 1, 1,
       1},
      {"four bytes, then two that continue nothing", false, "F0 9F 98 80 98 80",
       "98 80", 0, 2, 2, 4},
      {"a UTF-8 sequence cut short is one character", false, "E4 B8 41 B8",
       "B8", 0, 3, 1, 3},
      // An empty needle: the next or last character start.
      {"empty from a second byte", false, "41 D6 D0", "", 2, 3, 2, 2},
      {"empty backwards from a second byte", true, "41 D6 D0", "", 2, 1, 2, 2},
      {"empty from inside a UTF-8 character", false, "61 E4 B8 AD 62", "", 2, 3,
       2, 4},
      {"empty backwards from inside it", true, "61 E4 B8 AD 62", "", 3, 3, 3,
       1},
      {"empty from the end", false, "41 D6 D0", "", 3, 3, 3, 3},
      {"empty beyond the end", false, "41 D6 D0", "", 4, -1, -1, -1},
      {"empty backwards from the end", true, "41 D6 D0", "", 0, 3, 3, 3},
  };
  for (const auto &row : rows) {
    const ByteString h = HexBytes(row.haystack);
    const ByteString n = HexBytes(row.needle);
    const int32_t got =
        row.reverse ? FindLastFrom(h, n, row.start) : FindFrom(h, n, row.start);
    EXPECT_EQ(got, code_page == 936    ? row.at936
                   : code_page == 1252 ? row.at1252
                                       : row.at65001)
        << row.label;
  }
}

// Substring cuts bytes as StrCpy does, characters or not.
TEST(ByteSearchTest, SubstrCutsBytesWhereverTold) {
  const ByteString h = HexBytes("D6 D0 CE C4 41");
  const struct {
    int32_t start, length;
    const char *piece;
  } rows[] = {
      {1, 2, "D0 CE"}, {0, 1, "D6"}, {3, 0, "C4 41"}, {-3, 2, "D6 D0"},
      {4, 100, "41"},  {5, 1, ""},   {6, -1, ""},     {0, 0, "D6 D0 CE C4 41"},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(Substring(h, row.start, row.length), HexBytes(row.piece))
        << row.start << ", " << row.length;
  }
}

} // namespace
} // namespace vornelix::search
