// The work of substr, once for both kinds of string: UTF-16 units in a
// Unicode installer, bytes in an ANSI one. It cuts units exactly as the
// installer's StrCpy does, with no regard to characters: a piece may begin
// with the second unit of a surrogate pair or the second byte of a
// two-byte character, and end with the first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"

namespace vornelix::search {

// At most `length` units of `text` from `start` (negative: 0). A length of 0
// or less takes the rest; a start at or beyond the end gives "".
template <typename Unit>
BasicString<Unit> Substring(const BasicString<Unit> &text, int32_t start,
                            int32_t length) {
  // Texts are at most string size - 1 units, far below INT32_MAX.
  const int32_t h = static_cast<int32_t>(text.size());
  if (start < 0) {
    start = 0;
  }
  if (start >= h) {
    return BasicString<Unit>();
  }
  const int32_t rest = h - start;
  const int32_t count = length <= 0 || length > rest ? rest : length;
  return BasicString<Unit>(text.data() + start, static_cast<size_t>(count));
}

} // namespace vornelix::search
