// Proves the AES-128 block cipher: the published example vectors, the key
// schedule laid out row by row, the round transformations against a
// byte-by-byte reference written from the standard's formulas, and the
// inverse property on random keys and blocks.
#include "crypto/aes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "crypto/bytes.h"

namespace vornelix::crypto {
namespace {

using test::Hex;
using test::ToHex;

struct BlockVector {
  const char *label;
  const char *key;
  const char *plaintext;
  const char *ciphertext;
};

const BlockVector kBlockVectors[] = {
    // FIPS-197 Appendix C.1.
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f",
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    // FIPS-197 Appendix B.
    {"FIPS-197 B", "2b7e1516 28aed2a6 abf71588 09cf4f3c",
     "3243f6a8 885a308d 313198a2 e0370734",
     "3925841d 02dc09fb dc118597 196a0b32"},
    // The all-zero key is an ordinary key:
    // head -c 16 /dev/zero | openssl enc -aes-128-ecb -nopad -K 00..00
    {"zero key", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "66e94bd4ef8a2c3b884cfa59ca342b2e"},
};

TEST(AesTest, KnownAnswersBothWays) {
  for (const BlockVector &row : kBlockVectors) {
    SCOPED_TRACE(row.label);
    const std::vector<uint8_t> key = Hex(row.key);
    const std::vector<uint8_t> plaintext = Hex(row.plaintext);
    const std::vector<uint8_t> ciphertext = Hex(row.ciphertext);
    const AES aes(key.data());

    std::vector<uint8_t> block = plaintext;
    EXPECT_EQ(aes.Cipher(block.data()), block.data());
    EXPECT_EQ(ToHex(block), ToHex(ciphertext));
    EXPECT_EQ(aes.InvCipher(block.data()), block.data());
    EXPECT_EQ(ToHex(block), ToHex(plaintext));
  }
}

// FIPS-197 Appendix A.1: the expansion of the key 2b7e1516 28aed2a6 abf71588
// 09cf4f3c, words w[0] to w[43] in order.
const char kAppendixA1Words[] =
    "2b7e1516 28aed2a6 abf71588 09cf4f3c a0fafe17 88542cb1 23a33939 2a6c7605"
    "f2c295f2 7a96b943 5935807a 7359f67f 3d80477d 4716fe3e 1e237e44 6d7a883b"
    "ef44a541 a8525b7f b671253b db0bad00 d4d1c6f8 7c839d87 caf2b8bc 11f915bc"
    "6d88a37a 110b3efd dbf98641 ca0093fd 4e54f70e 5f5fc9f3 84a64fb2 4ea6dc4f"
    "ead27321 b58dbad2 312bf560 7f8d292f ac7766f3 19fadc21 28d12941 575c006e"
    "d014f9a8 c9ee2589 e13f0cc8 b6630ca6";

TEST(AesTest, KeyScheduleOfAppendixA1RowByRow) {
  const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> words = Hex(kAppendixA1Words);
  ASSERT_EQ(words.size(), 4 * Nb * (Nr + 1));
  const AES aes(key.data());
  for (size_t round = 0; round <= Nr; ++round) {
    for (size_t col = 0; col < Nb; ++col) {
      const uint8_t *word = &words[4 * (Nb * round + col)];
      const uint8_t column[4] = {
          aes.ExpandedKey(round)[0][col], aes.ExpandedKey(round)[1][col],
          aes.ExpandedKey(round)[2][col], aes.ExpandedKey(round)[3][col]};
      EXPECT_EQ(ToHex(column, 4), ToHex(word, 4))
          << "w[" << Nb * round + col << "]";
    }
  }
}

// References written byte by byte from the formulas of FIPS-197 sections
// 5.1.3 and 5.3.3, on the state held row by row.
uint8_t XTimeByte(uint8_t a) {
  return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

void ReferenceMixColumns(const uint8_t *in, uint8_t *out, bool inverse) {
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      uint8_t a[4];
      for (int k = 0; k < 4; ++k)
        a[k] = in[4 * ((row + k) % 4) + col];
      uint8_t value;
      if (!inverse) {
        value = static_cast<uint8_t>(XTimeByte(a[0]) ^ XTimeByte(a[1]) ^ a[1] ^
                                     a[2] ^ a[3]);
      } else {
        uint8_t d1[4], d2[4], d3[4];
        for (int k = 0; k < 4; ++k) {
          d1[k] = XTimeByte(a[k]);
          d2[k] = XTimeByte(d1[k]);
          d3[k] = XTimeByte(d2[k]);
        }
        value = static_cast<uint8_t>((d3[0] ^ d2[0] ^ d1[0]) ^
                                     (d3[1] ^ d1[1] ^ a[1]) ^
                                     (d3[2] ^ d2[2] ^ a[2]) ^ (d3[3] ^ a[3]));
      }
      out[4 * row + col] = value;
    }
  }
}

// MixColumns and InvMixColumns run the row-pair steps that InvCipher's
// rounds run (InvMixPairs, through MixPairs), so a fault there shows here
// by the transformation it is in. ShiftRows has no step of its own in the
// rounds (it is folded into their table lookups), which the published
// vectors prove.
// The round keys give the key back (round key 0 is the key itself), so the
// destructor clears them: the storage the object leaves holds them no more.
// Without a clear the optimiser may drop, the stores into an object that
// is going away would be dead.
TEST(AesTest, DestructorClearsTheRoundKeys) {
  const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  alignas(AES) unsigned char storage[sizeof(AES)];
  const AES *aes = new (storage) AES(key.data());
  const auto *first =
      reinterpret_cast<const unsigned char *>(&aes->ExpandedKey(0));
  const size_t offset = static_cast<size_t>(first - storage);
  const size_t bytes = (Nr + 1) * sizeof(AES::RoundKey);
  ASSERT_LE(offset + bytes, sizeof storage);
  size_t nonzero = 0;
  for (size_t i = 0; i < bytes; ++i) {
    nonzero += storage[offset + i] != 0;
  }
  ASSERT_GT(nonzero, bytes / 2) << "the round keys were never there";
  aes->~AES();
  for (size_t i = 0; i < bytes; ++i) {
    EXPECT_EQ(storage[offset + i], 0) << "round-key byte " << i;
  }
}

TEST(AesTest, MixColumnsMatchesTheFormulas) {
  // FIPS-197 Appendix B, round 1: the state after ShiftRows and after
  // MixColumns, written column by column as there and turned into the
  // row-by-row layout below.
  const auto rows = [](const char *columns) {
    const std::vector<uint8_t> bytes = Hex(columns);
    std::vector<uint8_t> state(16);
    for (size_t i = 0; i < 16; ++i)
      state[4 * (i % 4) + i / 4] = bytes[i];
    return state;
  };
  const std::vector<uint8_t> after_shift =
      rows("d4bf5d30 e0b452ae b84111f1 1e2798e5");
  const std::vector<uint8_t> after_mix =
      rows("046681e5 e0cb199a 48f8d37a 2806264c");

  std::vector<uint8_t> state = after_shift;
  AES::MixColumns(state.data());
  EXPECT_EQ(ToHex(state), ToHex(after_mix));
  AES::InvMixColumns(state.data());
  EXPECT_EQ(ToHex(state), ToHex(after_shift));

  // Random states against the byte-wise reference.
  test::Random random(0x5eed0001u);
  for (int i = 0; i < 1000; ++i) {
    const std::vector<uint8_t> in = random.Fill(16);
    for (const bool inverse : {false, true}) {
      uint8_t expected[16];
      std::vector<uint8_t> actual = in;
      ReferenceMixColumns(in.data(), expected, inverse);
      inverse ? AES::InvMixColumns(actual.data())
              : AES::MixColumns(actual.data());
      ASSERT_EQ(ToHex(actual), ToHex(expected, 16))
          << (inverse ? "InvMixColumns of " : "MixColumns of ") << ToHex(in);
    }
  }
}

TEST(AesTest, InvCipherAndCipherUndoEachOther) {
  test::Random random(0x5eed0002u);
  for (int i = 0; i < 2000; ++i) {
    const std::vector<uint8_t> key = random.Fill(16);
    const std::vector<uint8_t> in = random.Fill(16);
    const AES aes(key.data());
    std::vector<uint8_t> block = in;
    aes.InvCipher(aes.Cipher(block.data()));
    ASSERT_EQ(ToHex(block), ToHex(in)) << "key " << ToHex(key);
    aes.Cipher(aes.InvCipher(block.data()));
    ASSERT_EQ(ToHex(block), ToHex(in)) << "key " << ToHex(key);
  }
}

} // namespace
} // namespace vornelix::crypto
