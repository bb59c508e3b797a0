// Proves the Base64 codec: RFC 4648 vectors both ways, the decoder's stop
// rules, every byte value through the decoder's membership test, and round
// trips of random data of every small length.
#include "crypto/base64.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/bytes.h"

namespace vornelix::crypto {
namespace {

using test::AsciiBytes;
using test::Text;
using test::ToHex;

// Decodes `text` into a buffer filled with a marker byte, and checks that
// nothing beyond the reported count was written; `*error` and `*position`
// receive the decoder's verdict on the strict form when asked for.
std::vector<uint8_t> Decode(const ByteString &text, Error *error = nullptr,
                            size_t *position = nullptr) {
  std::vector<uint8_t> buffer(text.size() + 8, 0xa5);
  const Result<size_t> decoded = Base64Decode(text, buffer.data());
  const size_t count = decoded.value;
  EXPECT_LE(count, 3 * text.size() / 4);
  for (size_t i = count; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], 0xa5) << "byte " << i << " written past the count";
  }
  buffer.resize(count);
  if (error != nullptr) {
    *error = decoded.error;
    *position = decoded.position;
  }
  return buffer;
}

ByteString Encode(const ByteString &bytes) {
  return Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Bytes whose six-bit groups are 0, 1, ..., 63 in turn (`base64 -d` of
// the alphabet of RFC 4648 table 1): every value to its character and back.
TEST(Base64Test, EveryValueToItsCharacter) {
  const std::vector<uint8_t> values =
      test::Hex("00108310518720928b30d38f41149351559761969b71d79f"
                "8218a39259a7a29aabb2dbafc31cb3d35db7e39ebbf3dfbf");
  const char kTable1[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  EXPECT_EQ(Text(Encode(test::Bytes(values))), kTable1);
  EXPECT_EQ(ToHex(Decode(AsciiBytes(kTable1))), ToHex(values));
}

// RFC 4648 section 10.
const char *const kRfc4648[][2] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, Rfc4648VectorsBothWays) {
  for (const auto &row : kRfc4648) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(Text(Encode(AsciiBytes(row[0]))), row[1]);
    EXPECT_EQ(ToHex(Decode(AsciiBytes(row[1]))), ToHex(AsciiBytes(row[0])));
  }
}

TEST(Base64Test, ValuesSixtyTwoAndSixtyThree) {
  const std::vector<uint8_t> bytes = {0xfb, 0xef,
                                      0xff}; // 111110 111110 111111 111111
  EXPECT_EQ(Text(Encode(test::Bytes(bytes))), "++//");
  EXPECT_EQ(ToHex(Decode(AsciiBytes("++//"))), "fbefff");
}

struct StopCase {
  const char *label;
  ByteString text;
  const char *decoded_hex;
  Error error; // how it departs from the strict form, and where
  size_t position;
};

TEST(Base64Test, DecoderStopsAtTheFirstCharacterOutsideTheAlphabet) {
  constexpr Error kForeign = Error::kBase64Foreign;
  constexpr Error kPadInside = Error::kBase64PadInside;
  constexpr Error kLength = Error::kBase64Length;
  constexpr Error kPadding = Error::kBase64Padding;
  const uint8_t with_nul[] = {'Z', 'm', '9', 'v', 0, 'Z', 'm', '9', 'v'};
  const uint8_t with_high[] = {'Z', 'm', '9', 'v', 'Z', 0xc1, '9', 'v'};
  const StopCase cases[] = {
      {"empty text", AsciiBytes(""), "", Error::kNone, 0},
      {"leading =", AsciiBytes("=Zm9v"), "", kPadInside, 0},
      {"= after one group ends it", AsciiBytes("Zm9v==Zm9vZm9v"), "666f6f",
       kPadInside, 4},
      {"= inside a group", AsciiBytes("Zm9=Zm9v"), "666f", kPadInside, 3},
      {"line break is not skipped", AsciiBytes("Zm9v\nZm9v"), "666f6f",
       kForeign, 4},
      {"CR LF", AsciiBytes("Zm9vYmFy\r\nZm9v"), "666f6f626172", kForeign, 8},
      {"space", AsciiBytes("Zm9v Zm9v"), "666f6f", kForeign, 4},
      {"tab", AsciiBytes("Zm\t9v"), "66", kForeign, 2},
      {"URL-safe -", AsciiBytes("Zm9v-w=="), "666f6f", kForeign, 4},
      {"URL-safe _", AsciiBytes("Zm9v_w=="), "666f6f", kForeign, 4},
      {"NUL inside the string", ByteString(with_nul, sizeof with_nul), "666f6f",
       kForeign, 4},
      {"byte 0xc1", ByteString(with_high, sizeof with_high), "666f6f", kForeign,
       5},
      {"partial group of 2 unpadded", AsciiBytes("Zm9vZg"), "666f6f66", kLength,
       6},
      {"partial group of 3 unpadded", AsciiBytes("Zm9vZm8"), "666f6f666f",
       kLength, 7},
      {"single leftover character", AsciiBytes("Zm9vZ"), "666f6f", kLength, 5},
      {"single leftover before =", AsciiBytes("Zm9vZ==="), "666f6f", kPadding,
       5},
      // The length is the first rule that "=" at the end breaks.
      {"too much padding, odd length", AsciiBytes("Zg===="), "66", kLength, 6},
      {"too much padding", AsciiBytes("Zg======"), "66", kPadding, 2},
      {"one group padded", AsciiBytes("Zm9vZg=="), "666f6f66", Error::kNone, 0},
      // The low bits of a partial group's last character are dropped.
      {"QR== as QQ==", AsciiBytes("QR=="), "41", Error::kNone, 0},
      {"QQ==", AsciiBytes("QQ=="), "41", Error::kNone, 0},
      {"QUF as QUE", AsciiBytes("QUF"), "4141", kLength, 3},
  };
  for (const StopCase &row : cases) {
    SCOPED_TRACE(row.label);
    Error error = Error::kOutOfMemory;
    size_t position = 99;
    EXPECT_EQ(ToHex(Decode(row.text, &error, &position)), row.decoded_hex);
    EXPECT_EQ(error, row.error);
    EXPECT_EQ(position, row.position);
  }
}

TEST(Base64Test, EveryByteThroughTheMembershipTest) {
  // The reference is "C" isalnum (a test program that sets no locale runs
  // in "C"), held to ASCII: the decoder admits no byte of 0x80 or above,
  // whatever a C library's classification of them.
  for (int c = 0; c < 256; ++c) {
    const uint8_t byte = static_cast<uint8_t>(c);
    const bool expected =
        c < 0x80 && (std::isalnum(c) != 0 || c == '+' || c == '/');
    SCOPED_TRACE(c);
    EXPECT_EQ(IsBase64Char(byte), expected);
    EXPECT_EQ(std::memchr(Base64Alphabet.data(), c, Base64Alphabet.size()) !=
                  nullptr,
              expected);
    // As the fourth character of a group: a member completes it (three
    // bytes), anything else stops before it (a partial group, two bytes).
    ByteString text = AsciiBytes("QUF");
    text.Append(byte);
    text.Append(AsciiBytes("QUFB").data(), 4);
    Error error = Error::kOutOfMemory;
    size_t position = 0;
    const std::vector<uint8_t> decoded = Decode(text, &error, &position);
    ASSERT_EQ(decoded.size(), expected ? 6u : 2u);
    EXPECT_EQ(error, expected      ? Error::kNone
                     : byte == '=' ? Error::kBase64PadInside
                                   : Error::kBase64Foreign);
    EXPECT_EQ(position, expected ? 0u : 3u);
    if (expected) {
      size_t value = 0;
      while (Base64Alphabet[value] != byte)
        ++value;
      EXPECT_EQ(decoded[2], 0x40 | value) << "value of the character";
    }
  }
}

TEST(Base64Test, RoundTripsOfEveryLength) {
  test::Random random(0x5eed0101u);
  for (size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE(length);
    const ByteString bytes = test::Bytes(random.Fill(length));
    const ByteString text = Encode(bytes);
    ASSERT_EQ(text.size(), 4 * ((length + 2) / 3));
    const size_t padding = (3 - length % 3) % 3;
    for (size_t i = 0; i < text.size(); ++i) {
      ASSERT_EQ(text[i] == '=', i >= text.size() - padding) << "at " << i;
      ASSERT_TRUE(text[i] == '=' || IsBase64Char(text[i]));
    }
    Error error = Error::kOutOfMemory;
    size_t position = 0;
    EXPECT_EQ(ToHex(Decode(text, &error, &position)), ToHex(bytes));
    EXPECT_EQ(error, Error::kNone) << "the encoder writes the strict form";
  }
}

TEST(Base64Test, LongInputCrossesTheEncoderBuffer) {
  // Several times the encoder's internal chunk, with a remainder.
  test::Random random(0x5eed0102u);
  const ByteString bytes = test::Bytes(random.Fill(5000));
  const ByteString text = Encode(bytes);
  ASSERT_EQ(text.size(), 6668u);
  EXPECT_EQ(ToHex(Decode(text)), ToHex(bytes));
}

} // namespace
} // namespace vornelix::crypto
