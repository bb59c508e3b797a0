// Helpers shared by the code-page tests: byte strings written as hex, both
// kinds of string printed exactly in failure messages, and (from
// support/code_page.h) which ANSI code page the process runs under.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "common/basic_string.h"
#include "support/code_page.h"
#include "support/text.h"

namespace vornelix {

inline void PrintTo(const ByteString &bytes, std::ostream *os) {
  static const char kHex[] = "0123456789ABCDEF";
  *os << '[';
  for (size_t i = 0; i < bytes.size(); ++i) {
    *os << (i == 0 ? "" : " ") << kHex[bytes[i] >> 4] << kHex[bytes[i] & 0xF];
  }
  *os << ']';
}

namespace test {

// "D6 D0 31" -> those bytes; white space between pairs is ignored. A
// malformed literal is a broken test, so it stops the program.
inline ByteString HexBytes(const char *hex) {
  ByteString bytes;
  int high = -1;
  for (const char *p = hex; *p != '\0'; ++p) {
    char c = *p;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) {
      if (c != ' ') {
        std::abort();
      }
      continue;
    }
    if (high < 0) {
      high = digit;
    } else {
      bytes.Append(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) {
    std::abort();
  }
  return bytes;
}

inline ByteString Bytes(std::initializer_list<uint8_t> list) {
  ByteString bytes;
  for (uint8_t b : list) {
    bytes.Append(b);
  }
  return bytes;
}

inline WideString Units(std::initializer_list<char16_t> list) {
  WideString units;
  for (char16_t u : list) {
    units.Append(u);
  }
  return units;
}

inline ByteString Ascii(const char *text) {
  ByteString bytes;
  for (const char *p = text; *p != '\0'; ++p) {
    bytes.Append(static_cast<uint8_t>(*p));
  }
  return bytes;
}

} // namespace test
} // namespace vornelix
