// Where a character of UTF-8 text ends, for an ANSI code page that is UTF-8
// (65001): the bytes the system's decoder takes as one character. A well-
// formed sequence (RFC 3629 section 4) is one character; of an ill-formed
// one, the longest start that could still become a well-formed sequence
// (Unicode's "maximal subpart", which the decoder replaces by one U+FFFD)
// is one character, and every other byte is a character of its own. So a
// cut at a character start never splits a sequence of up to four bytes,
// and a byte that continues a sequence is never a character start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornelix::platform {

// The size of the character at bytes[0], of the `available` (>= 1) bytes
// from there: 1 to 4, never more than `available`.
inline size_t Utf8CharacterSize(const uint8_t *bytes, size_t available) {
  const uint8_t lead = bytes[0];
  if (lead < 0xC2 || lead > 0xF4) {
    return 1; // ASCII, a continuation byte, or a byte no sequence begins
  }
  const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range excludes overlong forms, surrogates and code
  // points past U+10FFFF; later bytes are any continuation byte.
  uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  size_t size = 1;
  while (size < length && size < available && bytes[size] >= low &&
         bytes[size] <= high) {
    ++size;
    low = 0x80;
    high = 0xBF;
  }
  return size;
}

} // namespace vornelix::platform
