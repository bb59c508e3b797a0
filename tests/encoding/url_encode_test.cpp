// The URL encoder: every byte against the rule written out independently
// and the character tests shown to ignore the run-time locale. The known
// texts of the export are tests/plugin's.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "encoding/locale_switch.h"
#include "encoding/url_encode.h"
#include "platform/code_page_test_util.h"

namespace vornelix::encoding {
namespace {

using test::Ascii;
using test::Bytes;
using test::HexBytes;

std::string Expected(uint8_t byte) {
  static const char kKept[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
  static const char kSpace[] = "\t\n\v\f\r ";
  if (std::memchr(kKept, byte, sizeof kKept - 1) != nullptr) {
    return std::string(1, static_cast<char>(byte));
  }
  if (std::memchr(kSpace, byte, sizeof kSpace - 1) != nullptr) {
    return "+";
  }
  char triple[4];
  std::snprintf(triple, sizeof triple, "%%%02x", byte);
  return triple;
}

std::string AsString(const ByteString &bytes) {
  return std::string(reinterpret_cast<const char *>(bytes.data()),
                     bytes.size());
}

TEST(UrlEncodeBytes, EveryByteAloneAndAllInARow) {
  ByteString all;
  std::string expected_all;
  for (unsigned b = 1; b <= 0xFF; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    EXPECT_EQ(AsString(UrlEncodeBytes(Bytes({byte}))), Expected(byte))
        << std::hex << b;
    all.Append(byte);
    expected_all += Expected(byte);
  }
  EXPECT_EQ(AsString(UrlEncodeBytes(all)), expected_all);
}

TEST(UrlEncodeBytes, StopsAtNulAndIsEmptyForNothing) {
  EXPECT_EQ(UrlEncodeBytes(HexBytes("61 00 2F")), Ascii("a"));
  EXPECT_TRUE(UrlEncodeBytes(ByteString()).empty());
  EXPECT_TRUE(UrlEncodeBytes(HexBytes("00 61")).empty());
}

TEST(UrlEncodeBytes, ThreeCharactersForEveryEncodedByte) {
  ByteString bytes;
  for (int i = 0; i < 342; ++i) {
    bytes.Append(0xD6);
  }
  const ByteString encoded = UrlEncodeBytes(bytes);
  EXPECT_EQ(encoded.size(), 3u * 342u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(encoded.data()), 6),
            "%d6%d6");
}

// Under a Latin-1 locale the run time's isalnum accepts bytes such as 0xE9;
// the encoder must still encode every byte above 0x7F.
TEST(UrlEncodeBytes, IgnoresTheRunTimeLocale) {
  test::LocaleSwitch locale(test::kLatin1Locales);
  if (!locale.switched() || !std::isalnum(0xE9)) {
    GTEST_SKIP() << "no locale here whose isalnum takes 0xE9";
  }
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    EXPECT_EQ(AsString(UrlEncodeBytes(Bytes({byte}))), Expected(byte))
        << std::hex << b << " under " << locale.chosen();
  }
}

} // namespace
} // namespace vornelix::encoding
