// The work of the GbkToUtf8 and Utf8ToGbk exports, free of the call frame.
#pragma once

#include "common/basic_string.h"

namespace vornelix::encoding {

// A script string that carries the text's UTF-8 bytes, or "".
WideString GbkToUtf8(const WideString &text);
// The text whose UTF-8 bytes a string from GbkToUtf8 carries, or "".
WideString Utf8ToGbk(const WideString &carrier);

} // namespace vornelix::encoding
