// The UTF-8 character rule of an ANSI code page 65001, against a reference
// built from RFC 3629's definition rather than from its ranges: a
// character is the longest start (up to the bytes available) of the UTF-8
// form of some code point, surrogates excluded; one byte when no such
// start is longer. Swept over every pair of bytes and over every sequence
// of up to four bytes drawn from the bytes at the edges of the ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/utf8_character.h"

namespace vornelix::platform {
namespace {

// Every start of every well-formed sequence, as byte strings.
std::set<std::string> WellFormedStarts() {
  std::set<std::string> starts;
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    std::string s;
    if (c < 0x80) {
      s = {static_cast<char>(c)};
    } else if (c < 0x800) {
      s = {static_cast<char>(0xC0 | c >> 6),
           static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      s = {static_cast<char>(0xE0 | c >> 12),
           static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      s = {static_cast<char>(0xF0 | c >> 18),
           static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
           static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))};
    }
    for (size_t k = 1; k <= s.size(); ++k) {
      starts.insert(s.substr(0, k));
    }
  }
  return starts;
}

size_t Reference(const std::set<std::string> &starts, const std::string &s) {
  size_t size = 1;
  for (size_t k = 2; k <= s.size() && k <= 4; ++k) {
    if (starts.count(s.substr(0, k)) != 0) {
      size = k;
    }
  }
  return size;
}

void Check(const std::set<std::string> &starts, const std::string &s) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(s.data());
  ASSERT_EQ(Utf8CharacterSize(bytes, s.size()), Reference(starts, s))
      << testing::PrintToString(s);
}

TEST(Utf8CharacterSize, FollowsTheDefinitionOfWellFormedSequences) {
  const std::set<std::string> starts = WellFormedStarts();
  for (unsigned a = 0; a < 0x100; ++a) {
    Check(starts, std::string(1, static_cast<char>(a)));
    for (unsigned b = 0; b < 0x100; ++b) {
      Check(starts, {static_cast<char>(a), static_cast<char>(b)});
    }
  }
  static const uint8_t kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                   0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                   0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (uint8_t a : kEdges) {
    for (uint8_t b : kEdges) {
      for (uint8_t c : kEdges) {
        Check(starts, {static_cast<char>(a), static_cast<char>(b),
                       static_cast<char>(c)});
        for (uint8_t d : kEdges) {
          Check(starts, {static_cast<char>(a), static_cast<char>(b),
                         static_cast<char>(c), static_cast<char>(d)});
        }
      }
    }
  }
}

} // namespace
} // namespace vornelix::platform
