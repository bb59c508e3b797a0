// Test helpers for byte data: hex tables in, hex out in failure messages.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/basic_string.h"

namespace vornelix::test {

// White space as the "C" locale's isspace sees it, on plain ASCII.
inline bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Parses hex digits in pairs, skipping white space, so that tables can be
// copied from the standards with their grouping. A malformed table is a
// broken test, so it stops the program.
inline std::vector<uint8_t> Hex(const char *text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (const char *p = text; *p != '\0'; ++p) {
    if (IsAsciiSpace(*p))
      continue;
    const int digit = HexDigit(*p);
    if (digit < 0)
      std::abort();
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0)
    std::abort();
  return bytes;
}

inline std::string ToHex(const uint8_t *bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
  }
  return text;
}

inline std::string ToHex(const std::vector<uint8_t> &bytes) {
  return ToHex(bytes.data(), bytes.size());
}

inline std::string ToHex(const ByteString &bytes) {
  return ToHex(bytes.data(), bytes.size());
}

inline ByteString Bytes(const std::vector<uint8_t> &bytes) {
  return ByteString(bytes.data(), bytes.size());
}

// The bytes of an ASCII literal, without its terminator. Not "Bytes": the
// code-page tests' helper of that name reads hex.
inline ByteString AsciiBytes(const char *ascii) {
  ByteString bytes;
  for (const char *p = ascii; *p != '\0'; ++p) {
    bytes.Append(static_cast<uint8_t>(*p));
  }
  return bytes;
}

inline std::string Text(const ByteString &bytes) {
  return std::string(reinterpret_cast<const char *>(bytes.data()),
                     bytes.size());
}

// The fixed-seed generator of every randomised test, so a failure replays.
// The raw outputs of std::mt19937 are fixed by the standard and its
// distributions are not, so the reduction is done here: the same cases run
// on the host and under wine.
class Random {
public:
  explicit Random(uint32_t seed) : engine_(seed) {}

  // Uniform enough for tests in [low, high].
  size_t Between(size_t low, size_t high) {
    return low + engine_() % (high - low + 1);
  }

  std::vector<uint8_t> Fill(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t &byte : bytes)
      byte = static_cast<uint8_t>(engine_());
    return bytes;
  }

private:
  std::mt19937 engine_;
};

} // namespace vornelix::test
