#include "search/search.h"

#include <cstring>

#include "common/words.h"

namespace vornelix::search {
namespace {

// Texts are at most string size - 1 units, far below INT32_MAX.
int32_t LengthOf(const WideString &text) {
  return static_cast<int32_t>(text.size());
}

// Both searches are plain scans over the starts, without tables. A start
// is rejected on the needle's first and last units before the units
// between them are compared: a needle of one repeated unit with a
// different last one, which costs a front-to-back scan a whole compare at
// every start, is then rejected at once. Four starts are tested at a time,
// their first and last units side by side in one 64-bit word each.
// A flagged block (words::ZeroLanes) has its starts tried one by one.
constexpr int32_t kLanes = words::kUnitsPerWord;
using words::kLaneOnes;
using words::ZeroLanes;

uint64_t Load(const char16_t *units) {
  return words::LoadUnits(units);
}

// Equality of `count` units. Short needles are compared inline, a word at
// a time, where the call into the library's memcmp would cost more than
// the compare; long ones go to memcmp, which is faster per unit.
bool Equal(const char16_t *a, const char16_t *b, int32_t count) {
  if (count >= 32) {
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(char16_t)) ==
           0;
  }
  int32_t i = 0;
  for (; count - i >= kLanes; i += kLanes) {
    if (Load(a + i) != Load(b + i)) {
      return false;
    }
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

class Needle {
public:
  explicit Needle(const WideString &needle)
      : units_(needle.data()), n_(LengthOf(needle)), first_(units_[0]),
        last_(units_[n_ - 1]), firsts_(kLaneOnes * first_),
        lasts_(kLaneOnes * last_) {}

  bool MatchesAt(const char16_t *at) const {
    return at[0] == first_ && at[n_ - 1] == last_ &&
           (n_ <= 2 || Equal(at + 1, units_ + 1, n_ - 2));
  }

  // Non-zero when a start among at[0..3] may match: its first and last
  // units both do.
  uint64_t Candidates(const char16_t *at) const {
    return ZeroLanes((Load(at) ^ firsts_) | (Load(at + n_ - 1) ^ lasts_));
  }

  int32_t size() const { return n_; }

private:
  const char16_t *units_;
  int32_t n_;
  char16_t first_;
  char16_t last_;
  uint64_t firsts_;
  uint64_t lasts_;
};

} // namespace

int32_t FindFrom(const WideString &haystack, const WideString &needle,
                 int32_t start) {
  const int32_t h = LengthOf(haystack);
  const int32_t n = LengthOf(needle);
  if (start < 0) {
    return kNotFound;
  }
  if (n == 0) {
    return start <= h ? start : kNotFound;
  }
  if (start >= h || n > h - start) {
    return kNotFound;
  }
  const Needle sought(needle);
  const char16_t *units = haystack.data();
  const int32_t last = h - n;
  int32_t i = start;
  for (; last - i >= kLanes - 1; i += kLanes) {
    if (sought.Candidates(units + i) != 0) {
      for (int32_t lane = 0; lane < kLanes; ++lane) {
        if (sought.MatchesAt(units + i + lane)) {
          return i + lane;
        }
      }
    }
  }
  for (; i <= last; ++i) {
    if (sought.MatchesAt(units + i)) {
      return i;
    }
  }
  return kNotFound;
}

int32_t FindLastFrom(const WideString &haystack, const WideString &needle,
                     int32_t start) {
  const int32_t h = LengthOf(haystack);
  const int32_t n = LengthOf(needle);
  // 0 or less searches from the end, that is from beyond every index.
  const int32_t from = start <= 0 || start > h ? h : start;
  if (n == 0) {
    return from;
  }
  if (n > h) {
    return kNotFound;
  }
  const Needle sought(needle);
  const char16_t *units = haystack.data();
  // i is the highest start not yet tried; a block covers i - 3 .. i.
  int32_t i = from < h - n ? from : h - n;
  for (; i >= kLanes - 1; i -= kLanes) {
    const char16_t *block = units + i - (kLanes - 1);
    if (sought.Candidates(block) != 0) {
      for (int32_t lane = kLanes - 1; lane >= 0; --lane) {
        if (sought.MatchesAt(block + lane)) {
          return i - (kLanes - 1) + lane;
        }
      }
    }
  }
  for (; i >= 0; --i) {
    if (sought.MatchesAt(units + i)) {
      return i;
    }
  }
  return kNotFound;
}

} // namespace vornelix::search
