// Words for what the plug-in would only answer with an empty string: which
// character has no code page 936 form, which bytes are not code page 936
// text, and where they stand, in words a user can act on. The routines
// say why and where they fail; these only put it into words.
#pragma once

#include <cstddef>
#include <string>

#include "common/basic_string.h"
#include "common/result.h"

namespace vornelix::cli {

constexpr size_t kNowhere = static_cast<size_t>(-1);

// The index of the first unit of `text` that best-fit conversion changes
// (its code page 936 form reads back as another character), or kNowhere;
// `gbk` is that form of the whole text. A text that converts holds no
// surrogate, so each unit is one code: the two sides pair up unit by code.
size_t FindBestFit(const WideString &text, const ByteString &gbk);

// What stops `bytes` being code page 936 text at `offset`, where GbkToWide
// stopped with `error` ("bytes 81 20 are not a code page 936 character
// (20 cannot follow a lead byte)").
std::string DescribeCp936Error(const ByteString &bytes, Error error,
                               size_t offset);

// The same for bytes that are a secret (a decrypted plaintext): what is
// wrong there, in words, without the bytes' values ("a lead byte followed
// by a byte that cannot follow one").
std::string DescribeSecretCp936Error(const ByteString &bytes, Error error,
                                     size_t offset);

// The index of the first NUL unit in `text`, or kNowhere.
size_t FindNul(const WideString &text);

// "line 3, column 7": where unit `index` of `text` stands, lines and columns
// counted from 1, columns in characters.
std::string DescribePosition(const WideString &text, size_t index);

// "line 1, column 3 (byte 5)": the place of unit `index` of `text` in its
// file, for a secret whose characters are not to be shown; the byte counts
// UTF-8 bytes from `first_offset` (what a dropped byte-order mark took).
std::string DescribeSecretPosition(const WideString &text, size_t index,
                                   size_t first_offset);

// "U+4E2D" followed by the character itself when it can be shown, or by
// what it is ("a lone surrogate", "a control character").
std::string DescribeCharacter(const WideString &text, size_t index);

// The unit index of code point number `count` (from 0) of `text`.
size_t UnitOfCodePoint(const WideString &text, size_t count);

} // namespace vornelix::cli
