// Percent-encoding of a text's UTF-8 bytes, as the web's URLs take it
// (RFC 3986): A-Z a-z 0-9 - . _ ~ stay, every other byte is %XX in upper
// case, a space %20.
#pragma once

#include <cstddef>

#include "common/basic_string.h"

namespace vornelix::encoding {

// The UTF-8 bytes of `size` UTF-16 units at `text` (up to a NUL among them),
// percent-encoded; "" for an empty text, one with an unpaired surrogate,
// or when memory runs out.
ByteString UrlEncodeUtf8(const char16_t *text, size_t size);

} // namespace vornelix::encoding
