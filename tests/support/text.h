// Test helpers for UTF-16 text: build a WideString from a literal and print
// one readably in failure messages.
#pragma once

#include <ostream>
#include <string>

#include "common/basic_string.h"

namespace vornelix {

inline WideString W(const char16_t *text) {
  return WideString::FromTerminated(text);
}

inline WideString Repeat(char16_t unit, size_t count) {
  WideString text;
  for (size_t i = 0; i < count; ++i) {
    text.Append(unit);
  }
  return text;
}

// ASCII as is, everything else as \uXXXX, so failures show exact units.
inline std::string Printable(const WideString &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(unit >> shift) & 0xF];
      }
    }
  }
  return out;
}

inline void PrintTo(const WideString &text, std::ostream *os) {
  *os << '"' << Printable(text) << '"';
}

} // namespace vornelix
