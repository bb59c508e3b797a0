// Index-based work on UTF-16 strings: indices and lengths count code units
// from 0, texts compare unit by unit with no folding of any kind.
#pragma once

#include <cstdint>

#include "common/basic_string.h"

namespace vornelix::search {

constexpr int32_t kNotFound = -1;

// The first occurrence of `needle` in `haystack` at or after `start`.
int32_t FindCharPos(const WideString &haystack, const WideString &needle,
                    int32_t start);
// The last occurrence of `needle` in `haystack` that starts at or before
// `start`; a start of 0 or less searches from the end.
int32_t rFindCharPos(const WideString &haystack, const WideString &needle,
                     int32_t start);
// At most `length` units of `text` from `start` (negative: 0). A length of 0
// or less takes the rest; a start beyond the end gives "".
WideString substr(const WideString &text, int32_t start, int32_t length);

} // namespace vornelix::search
