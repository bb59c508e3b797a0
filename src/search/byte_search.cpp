#include "search/byte_search.h"

#include <cstring>

#include "platform/platform.h"
#include "search/search.h"

namespace vornelix::search {
namespace {

// Texts are at most string size - 1 bytes, far below INT32_MAX.
int32_t LengthOf(const ByteString &text) {
  return static_cast<int32_t>(text.size());
}

// The character start after the one at `i` (< length).
int32_t NextStart(const uint8_t *bytes, int32_t length, int32_t i) {
  return i + static_cast<int32_t>(platform::AnsiCharacterSize(
                 bytes + i, static_cast<size_t>(length - i)));
}

bool MatchesAt(const ByteString &haystack, const ByteString &needle,
               int32_t i) {
  return std::memcmp(haystack.data() + i, needle.data(), needle.size()) == 0;
}

} // namespace

int32_t FindFrom(const ByteString &haystack, const ByteString &needle,
                 int32_t start) {
  const int32_t h = LengthOf(haystack);
  const int32_t n = LengthOf(needle);
  if (start < 0 || start > h) {
    return kNotFound;
  }
  // The starts before `start` are stepped over only to know where the
  // characters begin.
  for (int32_t i = 0; i <= h - n; i = NextStart(haystack.data(), h, i)) {
    if (i >= start && MatchesAt(haystack, needle, i)) {
      return i;
    }
    if (i == h) {
      break;
    }
  }
  return kNotFound;
}

int32_t FindLastFrom(const ByteString &haystack, const ByteString &needle,
                     int32_t start) {
  const int32_t h = LengthOf(haystack);
  const int32_t n = LengthOf(needle);
  // 0 or less searches from the end, that is from beyond every index.
  const int32_t from = start <= 0 || start > h ? h : start;
  const int32_t last = from < h - n ? from : h - n;
  int32_t found = kNotFound;
  for (int32_t i = 0; i <= last; i = NextStart(haystack.data(), h, i)) {
    if (MatchesAt(haystack, needle, i)) {
      found = i;
    }
    if (i == h) {
      break;
    }
  }
  return found;
}

} // namespace vornelix::search
