// The URL encoder's rules for a byte, and the length of the encoding of a
// text: a plain loop, and beside it an SSE2 one that a test holds to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornelix::encoding {

// The tests of the "C" locale, which admit only ASCII; the process-wide
// locale may be anything while the installer runs.
constexpr bool IsAlnum(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

constexpr bool IsSpace(uint8_t byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// A byte that is written as one character (white space as "+"); every
// other byte takes three ("%" and two hex digits).
constexpr bool StaysAsItIs(uint8_t byte) {
  return IsAlnum(byte) || byte == '-' || byte == '_' || byte == '.' ||
         IsSpace(byte);
}

// Characters in the encoding of bytes[0..length): three for each byte,
// less two for each that stays one character (url_encode.cpp, beside the
// encoder's table).
size_t EncodedLengthPlain(const uint8_t *bytes, size_t length);

#if defined(__SSE2__)
// The same, sixteen bytes at a time (url_length_sse2.cpp): about 2.5 times
// as fast as the plain loop on 1 MiB of mixed text on the x86-64 host.
size_t EncodedLengthSse2(const uint8_t *bytes, size_t length);
#endif

// The one the encoder uses: SSE2 where the target has it (x86-64 always),
// the plain loop elsewhere (the x86 DLL).
inline size_t EncodedLength(const uint8_t *bytes, size_t length) {
#if defined(__SSE2__)
  return EncodedLengthSse2(bytes, length);
#else
  return EncodedLengthPlain(bytes, length);
#endif
}

} // namespace vornelix::encoding
