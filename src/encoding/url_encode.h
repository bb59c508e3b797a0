// Percent-encoding of the code page 936 bytes of a text.
#pragma once

#include "common/basic_string.h"

namespace vornelix::encoding {

// The bytes up to the first NUL, each ASCII letter, digit, "-", "_" and "."
// as it is, each white-space byte (space, \t to \r) as "+", every other byte
// as "%" and two lower-case hex digits. "" for no bytes or when memory runs
// out.
ByteString UrlEncodeBytes(const ByteString &bytes);

} // namespace vornelix::encoding
