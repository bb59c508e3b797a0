// The two searches on the byte strings of an installer built without
// Unicode: indices and lengths count bytes from 0, as StrLen and StrCpy do
// there, so that the results combine with StrCpy offsets. Every rule of the
// UTF-16 searches (search/search.h) holds with "unit" read as "byte", and
// one more: a match counts only where it starts at a character start of the
// machine's ANSI code page, so that a needle never matches from the second
// byte of a two-byte character (0x5C, "\", is a valid second byte in code
// page 936) or from inside a UTF-8 sequence (code page 65001). Character
// starts are found by stepping from the first byte, one character of
// platform::AnsiCharacterSize at a time. The end of the text
// counts as a character start, so an empty needle is found at the first
// character start at or after the start (FindFrom) or the last one at or
// before it (FindLastFrom).
#pragma once

#include <cstdint>

#include "common/basic_string.h"
#include "search/substring.h"

namespace vornelix::search {

int32_t FindFrom(const ByteString &haystack, const ByteString &needle,
                 int32_t start);
int32_t FindLastFrom(const ByteString &haystack, const ByteString &needle,
                     int32_t start);

} // namespace vornelix::search
