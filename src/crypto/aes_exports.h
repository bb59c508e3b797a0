// The work of the two cipher exports, free of the call frame: text and key
// go through code page 936, the result comes back as UTF-16.
#pragma once

#include "common/basic_string.h"

namespace vornelix::crypto {

WideString AES_ECB_128_Encrypt(const WideString &text, const WideString &key);
WideString AES_ECB_128_Decrypt(const WideString &base64, const WideString &key);

} // namespace vornelix::crypto
