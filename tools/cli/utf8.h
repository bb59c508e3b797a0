// UTF-8 (RFC 3629) to and from the library's UTF-16 strings, for the
// tool's input and output. Decoding is strict, since a replaced byte would
// silently change what gets encrypted.
#pragma once

#include <cstddef>
#include <string>

#include "common/basic_string.h"

namespace vornelix::cli {

// Decodes `bytes` whole. Throws Failure naming `what` and the byte offset of
// the first sequence that is not UTF-8 (overlong forms, encoded surrogates
// and values above U+10FFFF included), or when memory runs out. Offsets
// count from `first_offset` (the bytes a dropped byte-order mark took, so
// that they are the file's); a `secret` (a key) is described by position
// only, never by its bytes.
WideString DecodeUtf8(const std::string &bytes, const std::string &what,
                      size_t first_offset = 0, bool secret = false);

// Returned by DecodeUtf8Into when memory runs out.
constexpr size_t kOutOfRoom = static_cast<size_t>(-2);

// Decodes bytes[0..count) into `*text` (replacing what it held), strictly
// as DecodeUtf8 does: the offset of the first sequence that is not UTF-8
// (`*text` then holds what came before it), kOutOfRoom, or npos.
size_t DecodeUtf8Into(const uint8_t *bytes, size_t count, WideString *text);

// Appends the UTF-8 form of `text` to `*out`, as EncodeUtf8 writes it; the
// number of lone surrogates written as U+FFFD. `*out` is moved only when
// it has no room for those bytes and one more (the newline after a
// result).
size_t AppendUtf8(const WideString &text, std::string *out);

// Encodes `text`, with room for one byte more; a lone surrogate, which UTF-8
// cannot carry, is written as U+FFFD and counted in `*lone_surrogates`.
std::string EncodeUtf8(const WideString &text, size_t *lone_surrogates);

// "line 2, column 5 (byte 17)": lines and columns count from 1, columns in
// characters; the bytes before `offset` must be UTF-8. The byte shown is
// `offset` + `first_offset`.
std::string DescribeByteOffset(const std::string &bytes, size_t offset,
                               size_t first_offset = 0);

// The first offset at which `bytes` stop being UTF-8, or npos.
size_t FindInvalidUtf8(const uint8_t *bytes, size_t count);

} // namespace vornelix::cli
