// Finding what the plug-in would only answer with an empty string: which
// character has no code page 936 form, which bytes are not code page 936
// text, and where they stand, in words a user can act on.
#pragma once

#include <cstddef>
#include <string>

#include "common/basic_string.h"

namespace vornelix::cli {

constexpr size_t kNowhere = static_cast<size_t>(-1);

// The unit index of the first character of `text` (a surrogate pair counts
// as one) that code page 936 cannot hold, or kNowhere. The same test the
// all-or-nothing conversion makes, one character at a time.
size_t FindUnconvertible(const WideString &text);

// The index of the first unit of `text` that best-fit conversion changes
// (its code page 936 form reads back as another character), or kNowhere.
size_t FindBestFit(const WideString &text);

// The offset of the first byte at which `bytes` stop being code page 936
// text, or kNowhere; `*why` then says what is wrong there.
size_t FindInvalidCp936(const ByteString &bytes, std::string *why);

// The index of the first NUL unit in `text`, or kNowhere.
size_t FindNul(const WideString &text);

// "line 3, column 7": where unit `index` of `text` stands, lines and columns
// counted from 1, columns in characters.
std::string DescribePosition(const WideString &text, size_t index);

// "U+4E2D" followed by the character itself when it can be shown, or by
// what it is ("a lone surrogate", "a control character").
std::string DescribeCharacter(const WideString &text, size_t index);

// The unit index of code point number `count` (from 0) of `text`.
size_t UnitOfCodePoint(const WideString &text, size_t count);

} // namespace vornelix::cli
