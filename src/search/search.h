// Index-based work on UTF-16 strings, the work of FindCharPos and
// rFindCharPos (substr's is search/substring.h): indices and lengths count
// code units from 0, texts compare unit by unit with no folding of any
// kind. The exports call these by the frame's own string type, so a frame
// of another unit type finds overloads of the same names.
#pragma once

#include <cstdint>

#include "common/basic_string.h"
#include "search/substring.h"

namespace vornelix::search {

constexpr int32_t kNotFound = -1;

// The first occurrence of `needle` in `haystack` at or after `start`.
int32_t FindFrom(const WideString &haystack, const WideString &needle,
                 int32_t start);
// The last occurrence of `needle` in `haystack` that starts at or before
// `start`; a start of 0 or less searches from the end.
int32_t FindLastFrom(const WideString &haystack, const WideString &needle,
                     int32_t start);

} // namespace vornelix::search
