// Percent-encoding of the code page 936 bytes of a text.
#pragma once

#include "common/basic_string.h"

namespace vornelix::encoding {

ByteString UrlEncodeBytes(const ByteString &bytes);

} // namespace vornelix::encoding
