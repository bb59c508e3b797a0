// The UTF-8 URL encoder: texts whose encoding Python's
// urllib.parse.quote(text, safe="") gave, every code point decoded back
// from its %XX form by a decoder of the test's own, and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "encoding/url_encode_utf8.h"

namespace vornelix::encoding {
namespace {

std::string Encode(const std::u16string &text) {
  const ByteString encoded = UrlEncodeUtf8(text.data(), text.size());
  return std::string(reinterpret_cast<const char *>(encoded.data()),
                     encoded.size());
}

TEST(UrlEncodeUtf8Test, GivesWhatPythonsQuoteGives) {
  const struct {
    std::u16string text;
    const char *expected;
  } kCases[] = {
      {u"abcXYZ019-._~", "abcXYZ019-._~"},
      {u"a b", "a%20b"},
      {u"!*'()/?=&#+%", "%21%2A%27%28%29%2F%3F%3D%26%23%2B%25"},
      {u"\u4F60\u597D", "%E4%BD%A0%E5%A5%BD"},
      {u"\U0001F600", "%F0%9F%98%80"},
      {u"\uD55C\uAD6D\uC5B4", "%ED%95%9C%EA%B5%AD%EC%96%B4"},
      {u"\u0080\u07FF\u0800\uFFFD\U0010FFFF",
       "%C2%80%DF%BF%E0%A0%80%EF%BF%BD%F4%8F%BF%BF"},
      {u"", ""},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(Encode(c.text), c.expected);
  }
}

// Reads %XX and kept characters back into code points, checking that the
// bytes are well-formed, shortest-form UTF-8; -1 on any fault.
std::vector<int32_t> Decode(const std::string &encoded) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      if (i + 2 >= encoded.size()) {
        return {-1};
      }
      const std::string hex = encoded.substr(i + 1, 2);
      if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        return {-1};
      }
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
      i += 2;
    } else {
      bytes.push_back(static_cast<uint8_t>(encoded[i]));
    }
  }
  std::vector<int32_t> codes;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = bytes[i];
    const size_t size = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                                       : 2;
    if (i + size > bytes.size() || (lead >= 0x80 && lead < 0xC2) ||
        lead > 0xF4) {
      return {-1};
    }
    int32_t code = size == 1 ? lead : lead & (0x7F >> size);
    for (size_t k = 1; k < size; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) {
        return {-1};
      }
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    const int32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[size]) {
      return {-1};
    }
    codes.push_back(code);
    i += size;
  }
  return codes;
}

TEST(UrlEncodeUtf8Test, EveryCodePointComesBackAndOnlyUnreservedBytesStay) {
  for (int32_t code = 1; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) {
      continue;
    }
    std::u16string text;
    if (code < 0x10000) {
      text = std::u16string(1, static_cast<char16_t>(code));
    } else {
      text = {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
              static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
    }
    const std::string encoded = Encode(text);
    ASSERT_EQ(Decode(encoded), std::vector<int32_t>{code}) << code;
    const bool unreserved =
        code < 0x80 && (std::isalnum(code) != 0 || code == '-' || code == '.' ||
                        code == '_' || code == '~');
    ASSERT_EQ(encoded.size() == 1, unreserved) << code;
  }
}

TEST(UrlEncodeUtf8Test, AnUnpairedSurrogateRefusesTheWholeText) {
  for (const std::u16string &text : {std::u16string(u"a\xD800"),
                                     std::u16string(u"\xDC00"
                                                    u"b"),
                                     std::u16string(u"\xD83D\xD83D\xDE00"),
                                     std::u16string(u"\xDE00\xD83D")}) {
    EXPECT_EQ(Encode(text), "");
  }
}

TEST(UrlEncodeUtf8Test, StopsAtANulWithinTheGivenSize) {
  const std::u16string text(u"ab\0cd", 5);
  EXPECT_EQ(Encode(text), "ab");
}

} // namespace
} // namespace vornelix::encoding
