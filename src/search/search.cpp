#include "search/search.h"

#include <cstring>

namespace vornelix::search {
namespace {

// Texts are at most string size - 1 units, far below INT32_MAX.
int32_t LengthOf(const WideString &text) {
  return static_cast<int32_t>(text.size());
}

bool MatchesAt(const WideString &haystack, const WideString &needle,
               int32_t index) {
  return std::memcmp(haystack.data() + index, needle.data(),
                     needle.size() * sizeof(char16_t)) == 0;
}

} // namespace

int32_t FindCharPos(const WideString &haystack, const WideString &needle,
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
  // A plain scan: the first unit filters candidates before the full compare.
  const char16_t first = needle[0];
  const char16_t *units = haystack.data();
  for (int32_t i = start; i <= h - n; ++i) {
    if (units[i] == first && MatchesAt(haystack, needle, i)) {
      return i;
    }
  }
  return kNotFound;
}

int32_t rFindCharPos(const WideString &haystack, const WideString &needle,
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
  const char16_t first = needle[0];
  const char16_t *units = haystack.data();
  for (int32_t i = from < h - n ? from : h - n; i >= 0; --i) {
    if (units[i] == first && MatchesAt(haystack, needle, i)) {
      return i;
    }
  }
  return kNotFound;
}

WideString substr(const WideString &text, int32_t start, int32_t length) {
  const int32_t h = LengthOf(text);
  if (start < 0) {
    start = 0;
  }
  // A start beyond the end has no piece to give; "" like a start at the end.
  if (start >= h) {
    return WideString();
  }
  const int32_t rest = h - start;
  const int32_t count = length <= 0 || length > rest ? rest : length;
  return WideString(text.data() + start, static_cast<size_t>(count));
}

} // namespace vornelix::search
