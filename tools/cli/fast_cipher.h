// The tool's one-pass forms of `encrypt` and `decrypt` for the common case,
// on the host build: UTF-8 goes straight to code page 936 bytes and back
// (from the stand-in's tables), the cipher blocks straight to and from
// Base64, with no UTF-16 form of the text in between. The plain path in
// commands.cpp (UTF-8 to UTF-16, WideToGbk, crypto::EncryptEcbBase64, and
// back) is the reference; tests/cli/fast_cipher_test.cpp holds the two to
// the same bytes.
//
// Each declines, leaving its input untouched, wherever the plain path has
// something to say: bytes that are not UTF-8, a NUL, a character code page
// 936 has no form for or holds only as a best-fit substitute, a cipher text
// that is not strict Base64 of whole blocks, padding that is not PKCS#7, a
// plaintext that is not code page 936 text or holds a NUL. The plain path
// then runs and names it. So a declined call costs the plain path's time;
// an accepted one gives exactly the plain path's output.
//
// The Windows tool converts through the system, as the DLL does; there both
// always decline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/basic_string.h"

namespace vornelix::cli {

#if defined(_WIN32)
inline bool FastEncrypt(const std::string &, const ByteString &,
                        std::string *) {
  return false;
}
inline bool FastDecrypt(const std::string &, const ByteString &,
                        std::string *) {
  return false;
}
#else
// `text`: UTF-8 bytes; `key`: the key's code page 936 bytes, 1 to 16 of
// them. On success `*base64` holds the cipher text (ASCII, so its UTF-8
// form too), with room for one more byte.
bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64);

// The same in `parts` parts (1 or more) that run at once, each on a core of
// its own: the conversion of a range of the text, then the cipher and
// Base64 of a range of whole 48-byte groups. The answer and the bytes do
// not depend on `parts`.
bool FastEncrypt(const std::string &text, const ByteString &key,
                 std::string *base64, size_t parts);

// How many parts FastEncrypt takes for a text of `count` bytes on this
// machine: one below a few hundred KiB, at most four.
size_t EncryptParts(size_t count);

// `base64`: the cipher text's bytes; `key` as above. On success `*text`
// holds the plaintext as UTF-8, with room for one more byte.
bool FastDecrypt(const std::string &base64, const ByteString &key,
                 std::string *text);
#endif

} // namespace vornelix::cli
