// Proves the ECB string routines: published vectors through the padding and
// Base64 layers, the sizes that padding gives, the key rules, every refusal,
// and the padding-removal rule on hand-made cipher texts.
#include "crypto/ecb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/base64.h"
#include "crypto/bytes.h"

namespace vornelix::crypto {
namespace {

using test::AsciiBytes;
using test::Bytes;
using test::Hex;
using test::Text;
using test::ToHex;

ByteString DecodeAll(const ByteString &text) {
  std::vector<uint8_t> buffer(text.size() + 1);
  const size_t count = Base64Decode(text, buffer.data()).value;
  return ByteString(buffer.data(), count);
}

// Base64 of `blocks` encrypted (or decrypted) one by one under the 16-byte
// `key`, without padding: cipher texts of any content, for the rules of
// padding removal.
ByteString RawEcbBase64(const std::vector<uint8_t> &key,
                        std::vector<uint8_t> blocks, bool encrypt) {
  const AES aes(key.data());
  for (size_t offset = 0; offset + 16 <= blocks.size(); offset += 16) {
    encrypt ? aes.Cipher(&blocks[offset]) : aes.InvCipher(&blocks[offset]);
  }
  return Base64Encode(blocks.data(), static_cast<uint32_t>(blocks.size()));
}

struct EcbVector {
  const char *label;
  const char *key;
  const char *plaintext;
  const char *ciphertext; // every block, the padding block included
  size_t text_length;
};

const EcbVector kEcbVectors[] = {
    // FIPS-197 Appendix C.1, then the block of padding:
    // printf '\x10%.0s' {1..16} |
    //   openssl enc -aes-128-ecb -nopad -K 000102030405060708090a0b0c0d0e0f
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f",
     "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a 954f64f2e4e86e9eee82d20216684899", 44},
    // NIST SP 800-38A F.1.1 ECB-AES128.Encrypt, then the block of padding:
    // printf '\x10%.0s' {1..16} |
    //   openssl enc -aes-128-ecb -nopad -K 2b7e151628aed2a6abf7158809cf4f3c
    {"SP 800-38A F.1.1", "2b7e151628aed2a6abf7158809cf4f3c",
     "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710",
     "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4"
     "a254be88e037ddd9d79fb6411c3f9df8",
     108},
};

TEST(EcbTest, PublishedVectorsThroughPaddingAndBase64) {
  for (const EcbVector &row : kEcbVectors) {
    SCOPED_TRACE(row.label);
    const ByteString key = Bytes(Hex(row.key));
    const ByteString plaintext = Bytes(Hex(row.plaintext));
    const ByteString text = EncryptEcbBase64(plaintext, key).value;
    EXPECT_EQ(text.size(), row.text_length);
    EXPECT_EQ(ToHex(DecodeAll(text)), ToHex(Hex(row.ciphertext)));
    EXPECT_EQ(ToHex(DecryptEcbBase64(text, key).value), ToHex(plaintext));
  }
  // The whole text of the second row, from
  // openssl enc -aes-128-ecb -a -A -K 2b7e151628aed2a6abf7158809cf4f3c
  EXPECT_EQ(
      Text(EncryptEcbBase64(Bytes(Hex(kEcbVectors[1].plaintext)),
                            Bytes(Hex(kEcbVectors[1].key)))
               .value),
      "Otd7tA16NmConsrzJGbvl/XT1YUDuWmd54WJWpb9uq9Dsc1/WY7OI4gbAOPtAwaIewx4"
      "XiforT+CIyBxBHJd1KJUvojgN93Z15+2QRw/nfg=");
}

TEST(EcbTest, PaddingSizes) {
  struct Row {
    size_t plaintext, ciphertext, text, equals_signs;
  };
  const Row rows[] = {{0, 16, 24, 2},  {15, 16, 24, 2}, {16, 32, 44, 1},
                      {31, 32, 44, 1}, {32, 48, 64, 0}, {48, 64, 88, 2}};
  const ByteString key = AsciiBytes("key");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.plaintext);
    const ByteString text =
        EncryptEcbBase64(Bytes(std::vector<uint8_t>(row.plaintext, 'x')), key)
            .value;
    const std::string chars = Text(text);
    EXPECT_EQ(chars.size(), row.text);
    EXPECT_EQ(chars.size() - chars.find_last_not_of('=') - 1, row.equals_signs);
    EXPECT_EQ(DecodeAll(text).size(), row.ciphertext);
  }
}

TEST(EcbTest, EmptyPlaintextIsOneBlockOfPadding) {
  const ByteString key = Bytes(Hex("000102030405060708090a0b0c0d0e0f"));
  const ByteString text = EncryptEcbBase64(ByteString(), key).value;
  EXPECT_EQ(ToHex(DecodeAll(text)), "954f64f2e4e86e9eee82d20216684899");
  EXPECT_TRUE(DecryptEcbBase64(text, key).value.empty());
}

TEST(EcbTest, RoundTripsOfEveryLengthUnderKeysOfEveryLength) {
  test::Random random(0x5eed0201u);
  for (size_t length = 0; length <= 100; ++length) {
    for (size_t key_length = 1; key_length <= 16; key_length += 5) {
      const ByteString key = Bytes(random.Fill(key_length));
      const ByteString plaintext = Bytes(random.Fill(length));
      const ByteString text = EncryptEcbBase64(plaintext, key).value;
      ASSERT_FALSE(text.empty());
      ASSERT_EQ(ToHex(DecryptEcbBase64(text, key).value), ToHex(plaintext))
          << "length " << length << ", key " << ToHex(key);
    }
  }
}

TEST(EcbTest, KeyLengths) {
  const ByteString plaintext = AsciiBytes("attack at dawn");
  // Shorter keys act as themselves followed by zero bytes up to 16.
  for (size_t length = 1; length <= 16; ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> key(length);
    for (size_t i = 0; i < length; ++i)
      key[i] = static_cast<uint8_t>(0xe1 + i);
    std::vector<uint8_t> padded = key;
    padded.resize(16, 0);
    const ByteString text = EncryptEcbBase64(plaintext, Bytes(key)).value;
    EXPECT_EQ(Text(text),
              Text(EncryptEcbBase64(plaintext, Bytes(padded)).value));
    EXPECT_EQ(Text(DecryptEcbBase64(text, Bytes(padded)).value),
              Text(plaintext));
  }
  // A key is refused, never shortened, and an empty key is no key.
  const ByteString valid =
      EncryptEcbBase64(plaintext, AsciiBytes("0123456789abcdef")).value;
  const struct {
    const char *key;
    Error error;
    size_t position;
  } refused[] = {{"0123456789abcdefX", Error::kKeyTooLong, 17},
                 {"0123456789abcdef0123456789", Error::kKeyTooLong, 26},
                 {"", Error::kKeyEmpty, 0}};
  for (const auto &row : refused) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(CheckKey(AsciiBytes(row.key)), row.error);
    for (const Result<ByteString> &result :
         {EncryptEcbBase64(plaintext, AsciiBytes(row.key)),
          DecryptEcbBase64(valid, AsciiBytes(row.key))}) {
      EXPECT_TRUE(result.value.empty());
      EXPECT_EQ(result.error, row.error);
      EXPECT_EQ(result.position, row.position);
    }
  }
  EXPECT_EQ(CheckKey(AsciiBytes("0123456789abcdef")), Error::kNone);
  EXPECT_EQ(CheckKey(AsciiBytes("k")), Error::kNone);
}

TEST(EcbTest, RefusedCipherTexts) {
  const ByteString key = AsciiBytes("k");
  const std::string valid =
      Text(EncryptEcbBase64(AsciiBytes("sixteen byte msg+more"), key).value);
  ASSERT_EQ(valid.size(), 44u);
  constexpr Error kBlocks = Error::kCipherBlocks;
  const struct {
    std::string text;
    Error error;
    size_t position;
  } cases[] = {
      {"", kBlocks, 0},                                // nothing to decode
      {valid.substr(0, 23), Error::kBase64Length, 23}, // not a multiple of 4
      {valid.substr(0, 43), Error::kBase64Length, 43}, // same
      {valid + "Zm9", Error::kBase64PadInside, 43},    // same, "=" first
      {valid.substr(0, 20), kBlocks, 15},              // 15 bytes: cut short
      {valid.substr(0, 40) + "====", Error::kBase64Padding, 40}, // 30 bytes
      {valid.substr(0, 24) + "*" + valid.substr(25), Error::kBase64Foreign,
       24}, // 18 bytes
      {valid.substr(0, 30) + "\n" + valid.substr(31), Error::kBase64Foreign,
       30},                                                   // 22 bytes
      {"====" + valid.substr(4), Error::kBase64PadInside, 0}, // nothing decoded
      {valid.substr(0, 40) + "-_-_", Error::kBase64Foreign,
       40}, // URL-safe characters stop it
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.text);
    const Result<ByteString> plain =
        DecryptEcbBase64(AsciiBytes(row.text.c_str()), key);
    EXPECT_TRUE(plain.value.empty());
    EXPECT_EQ(plain.error, row.error);
    EXPECT_EQ(plain.position, row.position);
  }
}

TEST(EcbTest, EarlyStopOnABlockBoundaryDecryptsWhatCameBefore) {
  // 22 characters carry the first 16 bytes; what follows "=" is ignored.
  const ByteString key = AsciiBytes("k");
  const ByteString plaintext = AsciiBytes("0123456789abcde\x01 and more text");
  const std::string valid = Text(EncryptEcbBase64(plaintext, key).value);
  const std::string cut = valid.substr(0, 22) + "==" + valid.substr(24);
  const Result<ByteString> plain =
      DecryptEcbBase64(AsciiBytes(cut.c_str()), key);
  EXPECT_EQ(Text(plain.value), "0123456789abcde");
  // The value, and what the strict form says of the text.
  EXPECT_EQ(plain.error, Error::kBase64PadInside);
  EXPECT_EQ(plain.position, 22u);
}

TEST(EcbTest, OnlyTheLastByteDecidesWhatIsDropped) {
  const std::vector<uint8_t> key = Hex("00112233445566778899aabbccddeeff");
  struct Row {
    const char *label;
    const char *blocks;   // plaintext blocks as they come out of InvCipher
    const char *expected; // what is left
    bool full;            // the padding is full PKCS#7
  };
  const Row rows[] = {
      {"last byte 0 keeps everything", "000102030405060708090a0b0c0d0e00",
       "000102030405060708090a0b0c0d0e00", false},
      {"last byte 17 keeps everything", "000102030405060708090a0b0c0d0e11",
       "000102030405060708090a0b0c0d0e11", false},
      {"last byte ff keeps everything", "000102030405060708090a0b0c0d0eff",
       "000102030405060708090a0b0c0d0eff", false},
      {"5 drops five, unchecked", "000102030405060708090a0b0c0d0e05",
       "000102030405060708090a", false},
      {"1 drops one", "000102030405060708090a0b0c0d0e01",
       "000102030405060708090a0b0c0d0e", true},
      {"16 drops a whole block", "10101010101010101010101010101010", "", true},
      {"16 in an unpadded-looking block", "ff0102030405060708090a0b0c0d0e10",
       "", false},
      {"16 after a first block",
       "000102030405060708090a0b0c0d0e0f"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa10",
       "000102030405060708090a0b0c0d0e0f", false},
      {"3 of 3 is full", "000102030405060708090a0b0c030303",
       "000102030405060708090a0b0c", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    const ByteString text = RawEcbBase64(key, Hex(row.blocks), true);
    const Result<ByteString> plain = DecryptEcbBase64(text, Bytes(key));
    EXPECT_EQ(ToHex(plain.value), ToHex(Hex(row.expected)));
    EXPECT_EQ(plain.error, row.full ? Error::kNone : Error::kBadPadding);
    EXPECT_EQ(plain.position, row.full ? 0 : Hex(row.blocks).size());
  }
}

TEST(EcbTest, EqualBlocksGiveEqualCipherBlocks) {
  const ByteString plaintext = AsciiBytes("0123456789abcdef"
                                          "XYZXYZXYZXYZXYZX"
                                          "0123456789abcdef");
  const ByteString cipher =
      DecodeAll(EncryptEcbBase64(plaintext, AsciiBytes("k")).value);
  ASSERT_EQ(cipher.size(), 64u);
  EXPECT_EQ(ToHex(cipher.data(), 16), ToHex(cipher.data() + 32, 16));
  EXPECT_NE(ToHex(cipher.data(), 16), ToHex(cipher.data() + 16, 16));
}

// Decryption under a wrong key gives what that key's blocks decrypt to,
// less what their last byte says to drop: nothing tells it from the text.
// The vectors are OpenSSL's, keys zero-padded to 16 bytes: "right key"
// 7269676874206b657900000000000000, "wrong key"
// 77726f6e67206b657900000000000000, "wrong key 10"
// 77726f6e67206b657920313000000000.
//   printf %s 'a secret message of some length' |
//     openssl enc -aes-128-ecb -K RIGHT_KEY -base64 -A
//   printf %s CIPHER_TEXT |
//     openssl enc -d -aes-128-ecb -nopad -K WRONG_KEY -base64 -A | xxd -p -c 64
TEST(EcbTest, WrongKeyIsNotDetected) {
  const char kCipherText[] = "2ouRI3FCn4KF0iG/G53q3u4sXON6ZwyEpOrHeGbWpvY=";
  ASSERT_EQ(Text(EncryptEcbBase64(AsciiBytes("a secret message of some length"),
                                  AsciiBytes("right key"))
                     .value),
            kCipherText);
  const struct {
    const char *key;
    const char *result;
  } rows[] = {
      // openssl:
      // 34d4550715dfaed297238156befdc7eca27e80fe3e779ac41ea5cc0542dbc9fe;
      // the last byte, fe, is no padding length, so everything is kept.
      {"wrong key",
       "34d4550715dfaed297238156befdc7eca27e80fe3e779ac41ea5cc0542dbc9fe"},
      // openssl:
      // c967eaaf36624cbdf3a8698087d9d4533aab5da69b23e03dfa967cc89998fb0c;
      // the last byte, 0c, drops twelve bytes, whatever they are.
      {"wrong key 10", "c967eaaf36624cbdf3a8698087d9d4533aab5da6"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(
        ToHex(DecryptEcbBase64(AsciiBytes(kCipherText), AsciiBytes(row.key))
                  .value),
        row.result);
  }
}

} // namespace
} // namespace vornelix::crypto
