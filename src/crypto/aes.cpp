// AES-128 with byte S-boxes and xtime column mixes, written so that the
// compiler keeps the whole state in four registers: each register holds one
// row of the state, column 0 in its low byte. In that form ShiftRows is a
// choice of which byte feeds which S-box lookup, and both column mixes work
// on all four columns at once, since xtime on a packed word is xtime on
// each of its bytes.
#include "crypto/aes.h"

#include <cstring>

namespace vornelix::crypto {
namespace {

// FIPS-197 section 5.1.1, Figure 7.
constexpr uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5,
    0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0,
    0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc,
    0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a,
    0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0,
    0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b,
    0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85,
    0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5,
    0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17,
    0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c,
    0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9,
    0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6,
    0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e,
    0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94,
    0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68,
    0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// FIPS-197 section 5.3.2, Figure 14.
constexpr uint8_t kInvSbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38,
    0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87,
    0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d,
    0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2,
    0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16,
    0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda,
    0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a,
    0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02,
    0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea,
    0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85,
    0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89,
    0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20,
    0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31,
    0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d,
    0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0,
    0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26,
    0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};

// FIPS-197 section 5.2: Rcon[i] is x^(i-1) in GF(2^8); index 0 is unused.
constexpr uint8_t Rcon[Nr + 1] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10,
                                  0x20, 0x40, 0x80, 0x1b, 0x36};

inline uint32_t LoadWord(const uint8_t *bytes) {
  return static_cast<uint32_t>(bytes[0]) |
         static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[3]) << 24;
}

inline void StoreWord(uint8_t *bytes, uint32_t word) {
  bytes[0] = static_cast<uint8_t>(word);
  bytes[1] = static_cast<uint8_t>(word >> 8);
  bytes[2] = static_cast<uint8_t>(word >> 16);
  bytes[3] = static_cast<uint8_t>(word >> 24);
}

// Row `row` of the state from a block, which holds the state column by
// column.
inline uint32_t LoadRow(const uint8_t *block, size_t row) {
  return static_cast<uint32_t>(block[row]) |
         static_cast<uint32_t>(block[row + 4]) << 8 |
         static_cast<uint32_t>(block[row + 8]) << 16 |
         static_cast<uint32_t>(block[row + 12]) << 24;
}

inline void StoreRow(uint8_t *block, size_t row, uint32_t word) {
  block[row] = static_cast<uint8_t>(word);
  block[row + 4] = static_cast<uint8_t>(word >> 8);
  block[row + 8] = static_cast<uint8_t>(word >> 16);
  block[row + 12] = static_cast<uint8_t>(word >> 24);
}

inline uint32_t Byte(uint32_t word, unsigned index) {
  return (word >> (8 * index)) & 0xffu;
}

// The row substituted through `box` and rotated left by `Shift` places:
// new column c takes old column (c + Shift) mod 4, which is ShiftRows for
// Shift = row and InvShiftRows for Shift = 4 - row.
template <unsigned Shift>
inline uint32_t SubRow(const uint8_t *box, uint32_t row) {
  return static_cast<uint32_t>(box[Byte(row, Shift % 4)]) |
         static_cast<uint32_t>(box[Byte(row, (Shift + 1) % 4)]) << 8 |
         static_cast<uint32_t>(box[Byte(row, (Shift + 2) % 4)]) << 16 |
         static_cast<uint32_t>(box[Byte(row, (Shift + 3) % 4)]) << 24;
}

// Rotation of a row word left by `places` columns (0 to 3).
inline uint32_t RotateRow(uint32_t row, unsigned places) {
  const unsigned bits = 8 * places;
  return bits == 0 ? row : (row >> bits) | (row << (32 - bits));
}

// xtime (FIPS-197 section 4.2.1) on four bytes at once: each byte is
// doubled, and those that overflowed take the reduction 0x1b.
inline uint32_t XTime(uint32_t bytes) {
  const uint32_t high = bytes & 0x80808080u;
  return ((bytes ^ high) << 1) ^ ((high >> 7) * 0x1bu);
}

// FIPS-197 section 5.1.3 on a state held row by row. Row i becomes
// 2 a_i + 3 a_(i+1) + a_(i+2) + a_(i+3) = a_i + sum + 2 (a_i + a_(i+1)),
// with sum the XOR of all four rows, for every column at once.
inline void MixRows(uint32_t &r0, uint32_t &r1, uint32_t &r2, uint32_t &r3) {
  const uint32_t sum = r0 ^ r1 ^ r2 ^ r3;
  const uint32_t first = r0;
  r0 ^= sum ^ XTime(r0 ^ r1);
  r1 ^= sum ^ XTime(r1 ^ r2);
  r2 ^= sum ^ XTime(r2 ^ r3);
  r3 ^= sum ^ XTime(r3 ^ first);
}

// FIPS-197 section 5.3.3. The matrix of InvMixColumns, circ(0e, 0b, 0d, 09),
// is circ(02, 03, 01, 01) times circ(05, 00, 04, 00), so it is MixColumns
// after a_i += 4 (a_i + a_(i+2)): two double xtimes instead of twelve
// single ones, and the same products in GF(2^8).
inline void InvMixRows(uint32_t &r0, uint32_t &r1, uint32_t &r2,
                       uint32_t &r3) {
  const uint32_t even = XTime(XTime(r0 ^ r2));
  const uint32_t odd = XTime(XTime(r1 ^ r3));
  r0 ^= even;
  r1 ^= odd;
  r2 ^= even;
  r3 ^= odd;
  MixRows(r0, r1, r2, r3);
}

} // namespace

AES::AES(const uint8_t *key) {
  std::memcpy(Sbox, kSbox, sizeof Sbox);
  std::memcpy(InvSbox, kInvSbox, sizeof InvSbox);
  KeyExpansion(key, RoundKeys);
}

AES::~AES() = default;

void AES::KeyExpansion(const uint8_t *key,
                       RoundKey (&round_keys)[Nr + 1]) const {
  for (size_t row = 0; row < 4; ++row) {
    for (size_t col = 0; col < Nb; ++col) {
      round_keys[0][row][col] = key[row + 4 * col];
    }
  }
  for (size_t round = 1; round <= Nr; ++round) {
    const RoundKey &previous = round_keys[round - 1];
    RoundKey &current = round_keys[round];
    // Word w[4 * round] takes RotWord, SubWord and Rcon of the word before
    // it, the last column of the previous round key.
    const uint8_t first[4] = {
        static_cast<uint8_t>(Sbox[previous[1][3]] ^ Rcon[round]),
        Sbox[previous[2][3]], Sbox[previous[3][3]], Sbox[previous[0][3]]};
    for (size_t row = 0; row < 4; ++row) {
      current[row][0] = static_cast<uint8_t>(previous[row][0] ^ first[row]);
    }
    for (size_t col = 1; col < Nb; ++col) {
      for (size_t row = 0; row < 4; ++row) {
        current[row][col] =
            static_cast<uint8_t>(previous[row][col] ^ current[row][col - 1]);
      }
    }
  }
}

uint8_t *AES::Cipher(uint8_t *block) const {
  const uint8_t *box = Sbox;
  uint32_t r0 = LoadRow(block, 0) ^ LoadWord(RoundKeys[0][0]);
  uint32_t r1 = LoadRow(block, 1) ^ LoadWord(RoundKeys[0][1]);
  uint32_t r2 = LoadRow(block, 2) ^ LoadWord(RoundKeys[0][2]);
  uint32_t r3 = LoadRow(block, 3) ^ LoadWord(RoundKeys[0][3]);
  for (size_t round = 1; round < Nr; ++round) {
    uint32_t t0 = SubRow<0>(box, r0);
    uint32_t t1 = SubRow<1>(box, r1);
    uint32_t t2 = SubRow<2>(box, r2);
    uint32_t t3 = SubRow<3>(box, r3);
    MixRows(t0, t1, t2, t3);
    const RoundKey &key = RoundKeys[round];
    r0 = t0 ^ LoadWord(key[0]);
    r1 = t1 ^ LoadWord(key[1]);
    r2 = t2 ^ LoadWord(key[2]);
    r3 = t3 ^ LoadWord(key[3]);
  }
  const RoundKey &last = RoundKeys[Nr];
  StoreRow(block, 0, SubRow<0>(box, r0) ^ LoadWord(last[0]));
  StoreRow(block, 1, SubRow<1>(box, r1) ^ LoadWord(last[1]));
  StoreRow(block, 2, SubRow<2>(box, r2) ^ LoadWord(last[2]));
  StoreRow(block, 3, SubRow<3>(box, r3) ^ LoadWord(last[3]));
  return block;
}

uint8_t *AES::InvCipher(uint8_t *block) const {
  const uint8_t *box = InvSbox;
  uint32_t r0 = LoadRow(block, 0) ^ LoadWord(RoundKeys[Nr][0]);
  uint32_t r1 = LoadRow(block, 1) ^ LoadWord(RoundKeys[Nr][1]);
  uint32_t r2 = LoadRow(block, 2) ^ LoadWord(RoundKeys[Nr][2]);
  uint32_t r3 = LoadRow(block, 3) ^ LoadWord(RoundKeys[Nr][3]);
  for (size_t round = Nr - 1; round > 0; --round) {
    const RoundKey &key = RoundKeys[round];
    r0 = SubRow<0>(box, r0) ^ LoadWord(key[0]);
    r1 = SubRow<3>(box, r1) ^ LoadWord(key[1]);
    r2 = SubRow<2>(box, r2) ^ LoadWord(key[2]);
    r3 = SubRow<1>(box, r3) ^ LoadWord(key[3]);
    InvMixRows(r0, r1, r2, r3);
  }
  const RoundKey &first = RoundKeys[0];
  StoreRow(block, 0, SubRow<0>(box, r0) ^ LoadWord(first[0]));
  StoreRow(block, 1, SubRow<3>(box, r1) ^ LoadWord(first[1]));
  StoreRow(block, 2, SubRow<2>(box, r2) ^ LoadWord(first[2]));
  StoreRow(block, 3, SubRow<1>(box, r3) ^ LoadWord(first[3]));
  return block;
}

void AES::ShiftRows(uint8_t *state) {
  for (unsigned row = 1; row < 4; ++row) {
    StoreWord(state + 4 * row, RotateRow(LoadWord(state + 4 * row), row));
  }
}

void AES::InvShiftRows(uint8_t *state) {
  for (unsigned row = 1; row < 4; ++row) {
    StoreWord(state + 4 * row,
              RotateRow(LoadWord(state + 4 * row), 4 - row));
  }
}

void AES::MixColumns(uint8_t *state) {
  uint32_t r0 = LoadWord(state);
  uint32_t r1 = LoadWord(state + 4);
  uint32_t r2 = LoadWord(state + 8);
  uint32_t r3 = LoadWord(state + 12);
  MixRows(r0, r1, r2, r3);
  StoreWord(state, r0);
  StoreWord(state + 4, r1);
  StoreWord(state + 8, r2);
  StoreWord(state + 12, r3);
}

void AES::InvMixColumns(uint8_t *state) {
  uint32_t r0 = LoadWord(state);
  uint32_t r1 = LoadWord(state + 4);
  uint32_t r2 = LoadWord(state + 8);
  uint32_t r3 = LoadWord(state + 12);
  InvMixRows(r0, r1, r2, r3);
  StoreWord(state, r0);
  StoreWord(state + 4, r1);
  StoreWord(state + 8, r2);
  StoreWord(state + 12, r3);
}

} // namespace vornelix::crypto
