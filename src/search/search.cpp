#include "search/search.h"

#include <cstring>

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
// every start, is then rejected at once: buys the naive search rows about
// 5 us at 8191 units against std::u16string_view's 50 us to 12 ms.
class Needle {
public:
  explicit Needle(const WideString &needle)
      : units_(needle.data()), n_(LengthOf(needle)), first_(units_[0]),
        last_(units_[n_ - 1]) {}

  bool MatchesAt(const char16_t *at) const {
    return at[0] == first_ && at[n_ - 1] == last_ &&
           (n_ <= 2 ||
            std::memcmp(at + 1, units_ + 1,
                        static_cast<size_t>(n_ - 2) * sizeof(char16_t)) == 0);
  }

private:
  const char16_t *units_;
  int32_t n_;
  char16_t first_;
  char16_t last_;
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
  for (int32_t i = start; i <= last; ++i) {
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
  for (int32_t i = from < h - n ? from : h - n; i >= 0; --i) {
    if (sought.MatchesAt(units + i)) {
      return i;
    }
  }
  return kNotFound;
}

} // namespace vornelix::search
