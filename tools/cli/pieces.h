// The text commands' common case in one pass over pieces of the input, each
// piece through the library's own routines (code page 936, ECB and Base64,
// the URL encoder) and straight on to the output, so that no whole-text
// form besides the input and the result is ever held.
//
// Each declines, returning false with `*out` cleared, wherever the
// whole-text path in commands.cpp has something to say: bytes that are not
// UTF-8, a NUL, a character code page 936 has no form for or holds only as
// a best-fit substitute, a cipher text that is not strict Base64 of whole
// PKCS#7-padded blocks, decrypted bytes that are not code page 936 text, a
// carrier whose bytes are not UTF-8 or spell what code page 936 cannot
// hold. That path then runs and names it, so an accepted call gives
// exactly its bytes (without the newline after them).
#pragma once

#include <string>

#include "common/basic_string.h"

namespace vornelix::cli {

// `text`: UTF-8; `key`: the key's code page 936 bytes (1 to 16). The cipher
// text's characters.
bool EncryptInPieces(const std::string &text, const ByteString &key,
                     std::string *out);
// `base64`: the cipher text's bytes; the plaintext as UTF-8.
bool DecryptInPieces(const std::string &base64, const ByteString &key,
                     std::string *out);
// `text`: UTF-8; what UrlEncode, GbkToUtf8 and Utf8ToGbk return for it, as
// UTF-8.
bool UrlEncodeInPieces(const std::string &text, std::string *out);
bool GbkToUtf8InPieces(const std::string &text, std::string *out);
bool Utf8ToGbkInPieces(const std::string &text, std::string *out);

} // namespace vornelix::cli
