// The exports' work on the installer's UTF-16 strings, free of the call
// frame: each turns its text (and key) into code page 936 bytes, runs the
// byte routine of its subsystem and turns the bytes it gives back into
// UTF-16. A script string carries bytes through its code page 936 form, so
// this is the one place where text becomes bytes and bytes text.
//
// None reports an error: whatever fails gives "", as the exports push it.
#pragma once

#include "common/basic_string.h"

namespace vornelix::plugin {

// GbkToUtf8: a script string that carries the text's UTF-8 bytes, or "".
WideString Utf8CarrierOf(const WideString &text);
// Utf8ToGbk: the text whose UTF-8 bytes a string from Utf8CarrierOf
// carries, or "".
WideString TextOfUtf8Carrier(const WideString &carrier);

// UrlEncode: the text's code page 936 bytes percent-encoded, or "" when the
// text has no code page 936 form.
WideString PercentEncodeText(const WideString &text);

// AES_ECB_128_Encrypt and AES_ECB_128_Decrypt. The key limit of 16 counts
// code page 936 bytes (two per Chinese character), not UTF-16 units. An
// empty (or missing) key passes the text through the code page untouched
// by the cipher. A key or a text that has no code page 936 form gives "",
// as a key of more than 16 bytes does.
WideString EncryptText(const WideString &text, const WideString &key);
WideString DecryptText(const WideString &base64, const WideString &key);

} // namespace vornelix::plugin
