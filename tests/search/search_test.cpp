// The searches against a naive reference written straight from their
// definitions, over every start on small alphabets, plus the cut of Substring.
#include <gtest/gtest.h>

#include <random>

#include "search/search.h"
#include "support/text.h"

namespace vornelix::search {
namespace {

bool OccursAt(const WideString &h, const WideString &n, int32_t i) {
  for (size_t k = 0; k < n.size(); ++k) {
    if (h[static_cast<size_t>(i) + k] != n[k]) {
      return false;
    }
  }
  return true;
}

int32_t ReferenceFind(const WideString &h, const WideString &n, int32_t s) {
  const int32_t hl = static_cast<int32_t>(h.size());
  const int32_t nl = static_cast<int32_t>(n.size());
  for (int32_t i = s < 0 ? hl + 1 : s; i + nl <= hl; ++i) {
    if (OccursAt(h, n, i)) {
      return i;
    }
  }
  return -1;
}

int32_t ReferenceReverseFind(const WideString &h, const WideString &n,
                             int32_t s) {
  const int32_t hl = static_cast<int32_t>(h.size());
  const int32_t nl = static_cast<int32_t>(n.size());
  const int32_t last = s <= 0 ? hl : s;
  for (int32_t i = last; i >= 0; --i) {
    if (i + nl <= hl && OccursAt(h, n, i)) {
      return i;
    }
  }
  return -1;
}

WideString RandomText(std::mt19937 &random, size_t max_length) {
  // Two letters and a surrogate half, so matches and near-misses abound.
  static const char16_t kUnits[] = {u'a', u'b', 0xD83D};
  WideString text;
  size_t length = random() % (max_length + 1);
  for (size_t i = 0; i < length; ++i) {
    text.Append(kUnits[random() % 3]);
  }
  return text;
}

TEST(SearchTest, AgreesWithTheReferenceOnEveryStart) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    WideString h = RandomText(random, 12);
    WideString n = RandomText(random, 4);
    for (int32_t s = -2; s <= static_cast<int32_t>(h.size()) + 2; ++s) {
      ASSERT_EQ(FindFrom(h, n, s), ReferenceFind(h, n, s))
          << Printable(h) << " / " << Printable(n) << " from " << s;
      ASSERT_EQ(FindLastFrom(h, n, s), ReferenceReverseFind(h, n, s))
          << Printable(h) << " / " << Printable(n) << " from " << s;
    }
  }
}

// Needles whose first and last units match at a start but whose middle
// does not, at every place in the middle, for lengths on both sides of
// where the compare turns from words of four units to the library's memcmp
// (a middle of 32 units, needles of 34 and more), and up to a needle as
// long as the haystack.
TEST(SearchTest, LongNeedlesAndMismatchesInTheirMiddle) {
  const size_t lengths[] = {3, 5, 6, 9, 33, 34, 35, 36, 40, 64, 200, 1023};
  for (size_t n : lengths) {
    WideString needle = W(u"a");
    needle.Append(Repeat(u'b', n - 2).data(), n - 2);
    needle.Append(u'a');
    for (size_t wrong = 1; wrong + 1 < n; ++wrong) {
      WideString miss = needle;
      miss.mutable_data()[wrong] = u'c';
      // A near miss, then the needle itself, then a tail shorter than it.
      WideString h = miss;
      h.Append(needle.data(), needle.size());
      h.Append(u"ab", 2);
      ASSERT_EQ(FindFrom(h, needle, 0), static_cast<int32_t>(n))
          << "needle of " << n << ", wrong unit " << wrong;
      ASSERT_EQ(FindLastFrom(h, needle, 0), static_cast<int32_t>(n))
          << "needle of " << n << ", wrong unit " << wrong;
      ASSERT_EQ(FindFrom(miss, needle, 0), kNotFound) << n << "/" << wrong;
      ASSERT_EQ(FindLastFrom(miss, needle, 0), kNotFound) << n << "/" << wrong;
    }
    // The whole haystack is the needle.
    EXPECT_EQ(FindFrom(needle, needle, 0), 0) << n;
    EXPECT_EQ(FindLastFrom(needle, needle, 0), 0) << n;
  }
}

TEST(SearchTest, ExtremeStartsNeitherOverflowNorMatch) {
  const WideString h = W(u"hello");
  EXPECT_EQ(FindFrom(h, W(u"o"), INT32_MAX), kNotFound);
  EXPECT_EQ(FindFrom(h, W(u""), INT32_MAX), kNotFound);
  EXPECT_EQ(FindFrom(h, W(u"h"), INT32_MIN), kNotFound);
  EXPECT_EQ(FindLastFrom(h, W(u"h"), INT32_MAX), 0);
  EXPECT_EQ(FindLastFrom(h, W(u""), INT32_MIN), 5);
  EXPECT_EQ(Substring(h, INT32_MAX, INT32_MAX), W(u""));
  EXPECT_EQ(Substring(h, INT32_MIN, INT32_MIN), h);
  EXPECT_EQ(Substring(h, 4, INT32_MAX), W(u"o"));
}

TEST(SearchTest, SubstrTakesAtMostLengthUnitsFromStart) {
  const WideString h = W(u"hello");
  struct Case {
    int32_t start, length;
    const char16_t *piece;
  } cases[] = {
      {1, 3, u"ell"},   {1, 0, u"ello"}, {1, -2, u"ello"}, {-3, 2, u"he"},
      {2, 100, u"llo"}, {5, 2, u""},     {6, 2, u""},      {0, 5, u"hello"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Substring(h, c.start, c.length), W(c.piece))
        << c.start << ", " << c.length;
  }
}

} // namespace
} // namespace vornelix::search
