// Base64 with the standard alphabet and "=" padding of RFC 4648 section 4,
// no line breaks. The encoder is the standard one; the decoder decodes the
// longest leading run of alphabet characters and says where and how the
// text departs from the strict form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "common/result.h"

namespace vornelix::crypto {

// The 64 characters, the one at position v standing for the 6-bit value v,
// read as ByteString reads: data(), size(), [v]. A constant of the
// library's image, there from its load to its unload and read-only: no code
// builds or releases it, so nothing runs for it at load and nothing about
// it can fail.
struct Base64Characters {
  char characters[64 + 1]; // NUL after the 64

  const uint8_t *data() const {
    return reinterpret_cast<const uint8_t *>(characters);
  }
  static constexpr size_t size() { return 64; }
  constexpr uint8_t operator[](size_t value) const {
    return static_cast<uint8_t>(characters[value]);
  }
};

inline constexpr Base64Characters Base64Alphabet = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};

// True exactly for the 64 characters of Base64Alphabet: what "C" isalnum,
// "+" and "/" admit, tested on ASCII ranges without consulting the run-time
// locale, so bytes of 0x80 and above are never admitted.
constexpr bool IsBase64Char(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Returns the 4 * ceil(count / 3) characters of the encoding of
// bytes[0..count), "=" padded; empty for count 0, and empty as well when the
// result cannot be allocated.
ByteString Base64Encode(const uint8_t *bytes, uint32_t count);

// Decodes `text` from its start up to, not including, its first character
// outside the alphabet: "=", a NUL, white space, "-", "_", any byte of 0x80
// or above. Nothing after that character is decoded, so padding is
// optional. Full groups of four characters give three bytes; a final group
// of k = 2 or 3 characters gives k - 1 bytes, the low bits of its last
// character that fall outside them being dropped; a single leftover
// character gives none.
//
// Writes the decoded bytes to out[0..value) and leaves the rest of `out`
// untouched; the value is that count, 0 when nothing was decoded. `out`
// must hold at least floor(3 * text.size() / 4) bytes. Decoding also stops
// before the count would pass INT32_MAX (error kTooLarge, position the
// text's length).
//
// The error says whether and where the text departs from the strict form
// the encoder writes (common/result.h): kBase64Foreign, kBase64PadInside,
// kBase64Length, kBase64Padding, the first that applies. The value is the
// decoded count whatever the error.
Result<size_t> Base64Decode(const ByteString &text, uint8_t *out);

} // namespace vornelix::crypto
