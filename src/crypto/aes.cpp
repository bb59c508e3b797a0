// AES-128. Cipher runs on columns through one table that joins SubBytes
// and MixColumns (the 32-bit table form of a round): a round is sixteen
// lookups, rotations and XORs, and the last round takes S(x) from the
// table's byte 1. Buys the crypto bench's Ours_CipherEcb/1048576 row 1.55 x
// (5.42 -> 3.49 ms) and the tool's encrypt row about 1.1 x over byte
// S-boxes with xtime mixes. Not constant-time: the lookups are indexed by
// key and data bytes.
//
// InvCipher keeps byte S-boxes and xtime column mixes, the state in
// registers packed row by row: a 32-bit word holds one row, column 0 in its
// low byte. In that form InvShiftRows is only a choice of which byte feeds
// which S-box lookup, and the column mixes work on all columns of a row at
// once, since xtime on a packed word is xtime on each of its bytes; its mix
// packs two rows into a 64-bit word and does that work for eight bytes per
// step.
#include "crypto/aes.h"

#include <cstring>

#include "common/wipe.h"

namespace vornelix::crypto {
namespace {

// clang-format off
// FIPS-197 section 5.1.1, Figure 7: two lines per row of the figure.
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

// FIPS-197 section 5.3.2, Figure 14: the same layout.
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

// clang-format on

// FIPS-197 section 5.2: Rcon[i] is x^(i-1) in GF(2^8); index 0 is unused.
constexpr uint8_t Rcon[Nr + 1] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10,
                                  0x20, 0x40, 0x80, 0x1b, 0x36};

inline uint32_t LoadRow(const uint8_t *bytes) {
  return static_cast<uint32_t>(bytes[0]) |
         static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[3]) << 24;
}

inline void StoreRow(uint8_t *bytes, uint32_t row) {
  for (unsigned c = 0; c < 4; ++c) {
    bytes[c] = static_cast<uint8_t>(row >> (8 * c));
  }
}

// Two consecutive rows of a row-by-row state, the first in the low half.
inline uint64_t LoadRows(const uint8_t *bytes) {
  return LoadRow(bytes) | static_cast<uint64_t>(LoadRow(bytes + 4)) << 32;
}

inline uint64_t Pair(uint32_t low, uint32_t high) {
  return low | static_cast<uint64_t>(high) << 32;
}

inline uint32_t Low(uint64_t rows) {
  return static_cast<uint32_t>(rows);
}
inline uint32_t High(uint64_t rows) {
  return static_cast<uint32_t>(rows >> 32);
}

inline size_t Byte(uint32_t row, unsigned col) {
  return static_cast<size_t>((row >> (8 * col)) & 0xffu);
}

// Four substituted bytes put together as one row, b0 in column 0. A tree
// rather than a chain, since every round waits for it.
inline uint32_t Row(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  return (b0 | b1 << 8) | (b2 << 16 | b3 << 24);
}

// SubBytes (or InvSubBytes, by `box`) and ShiftRows (or InvShiftRows) of
// one row: new column c is old column (c + Shift) mod 4 substituted.
template <unsigned Shift>
inline uint32_t SubShift(const uint8_t *box, uint32_t row) {
  return Row(box[Byte(row, Shift % 4)], box[Byte(row, (Shift + 1) % 4)],
             box[Byte(row, (Shift + 2) % 4)], box[Byte(row, (Shift + 3) % 4)]);
}

// The same for the first round, straight from the block and the first
// round key, whose XOR is the state there: each byte is taken where the
// block keeps it, so the block is never gathered into rows first.
template <unsigned R, unsigned Shift>
inline uint32_t SubShiftBlock(const uint8_t *box, const uint8_t *block,
                              const AES::RoundKey &key) {
  const auto in = [&](unsigned c) -> uint32_t {
    const unsigned col = (c + Shift) % 4;
    return box[block[R + 4 * col] ^ key[R][col]];
  };
  return Row(in(0), in(1), in(2), in(3));
}

// The same for the last round, into the block: each substituted byte takes
// its round-key byte and goes straight to its place in the block.
template <unsigned R, unsigned Shift>
inline void SubShiftStore(const uint8_t *box, uint32_t row,
                          const AES::RoundKey &key, uint8_t *block) {
  // Spelt out rather than looped, so that every shift is a constant at any
  // optimisation level.
  const auto out = [&](unsigned c) {
    block[R + 4 * c] =
        static_cast<uint8_t>(box[Byte(row, (c + Shift) % 4)] ^ key[R][c]);
  };
  out(0);
  out(1);
  out(2);
  out(3);
}

// xtime (FIPS-197 section 4.2.1) on every byte of a packed word at once:
// each byte is doubled, and those that overflowed take the reduction 0x1b.
template <typename Word> inline Word XTime(Word bytes) {
  const Word high = bytes & static_cast<Word>(0x8080808080808080u);
  return static_cast<Word>(((bytes ^ high) << 1) ^ ((high >> 7) * 0x1bu));
}

// FIPS-197 section 5.1.3 on the state as two row pairs, r01 = (r0, r1) and
// r23 = (r2, r3): the formula above, two rows per step.
inline void MixPairs(uint64_t &r01, uint64_t &r23) {
  const uint64_t r12 = r01 >> 32 | r23 << 32;
  const uint64_t r30 = r23 >> 32 | r01 << 32;
  const uint64_t p0 = r01 ^ r12; // (a0 + a1, a1 + a2)
  const uint64_t p2 = r23 ^ r30; // (a2 + a3, a3 + a0)
  r01 = XTime(p0) ^ (p2 ^ r12);
  r23 = XTime(p2) ^ (p0 ^ r30);
}

// FIPS-197 section 5.3.3. The matrix of InvMixColumns, circ(0e, 0b, 0d, 09),
// is circ(02, 03, 01, 01) times circ(05, 00, 04, 00): MixColumns after
// a_i += 4 (a_i + a_(i+2)). Those are the same products in GF(2^8) from
// two double xtimes instead of twelve single ones, and r01 + r23 holds both
// a_0 + a_2 and a_1 + a_3.
inline void InvMixPairs(uint64_t &r01, uint64_t &r23) {
  const uint64_t quad = XTime(XTime(r01 ^ r23));
  r01 ^= quad;
  r23 ^= quad;
  MixPairs(r01, r23);
}

inline uint32_t RotateLeft(uint32_t word, unsigned bits) {
  return word << bits | word >> (32 - bits);
}

// One column of a middle round of Cipher: SubBytes, ShiftRows (row r of
// new column c comes from old column c + r) and MixColumns through the
// table, then AddRoundKey.
inline uint32_t RoundColumn(const uint32_t *table, uint32_t c0, uint32_t c1,
                            uint32_t c2, uint32_t c3, uint32_t key) {
  return table[Byte(c0, 0)] ^ RotateLeft(table[Byte(c1, 1)], 8) ^
         RotateLeft(table[Byte(c2, 2)], 16) ^
         RotateLeft(table[Byte(c3, 3)], 24) ^ key;
}

// The same for the last round, which has no MixColumns: S(x) is byte 1 of
// table entry x.
inline uint32_t LastColumn(const uint32_t *table, uint32_t c0, uint32_t c1,
                           uint32_t c2, uint32_t c3, uint32_t key) {
  const auto sub = [&](uint32_t column, unsigned row) -> uint32_t {
    return table[Byte(column, row)] >> 8 & 0xffu;
  };
  return Row(sub(c0, 0), sub(c1, 1), sub(c2, 2), sub(c3, 3)) ^ key;
}

} // namespace

AES::AES(const uint8_t *key) {
  for (size_t x = 0; x < 256; ++x) {
    const uint32_t s = kSbox[x];
    const uint32_t twice = XTime<uint32_t>(s);
    Round[x] = twice | s << 8 | s << 16 | (twice ^ s) << 24;
  }
  std::memcpy(InvSbox, kInvSbox, sizeof InvSbox);
  KeyExpansion(key, RoundKeys);
  for (size_t round = 0; round <= Nr; ++round) {
    for (size_t col = 0; col < Nb; ++col) {
      ColumnKeys[round][col] =
          Row(RoundKeys[round][0][col], RoundKeys[round][1][col],
              RoundKeys[round][2][col], RoundKeys[round][3][col]);
    }
  }
}

// The round keys give the key back (round key 0 is the key itself), so
// they do not outlive the object; the tables are public.
AES::~AES() {
  Wipe(RoundKeys, sizeof RoundKeys);
  Wipe(ColumnKeys, sizeof ColumnKeys);
}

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
        static_cast<uint8_t>(kSbox[previous[1][3]] ^ Rcon[round]),
        kSbox[previous[2][3]], kSbox[previous[3][3]], kSbox[previous[0][3]]};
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

// FIPS-197 section 5.1 on the state as four column words, each loaded
// from the block's four bytes of that column (row 0 in the low byte). All
// of the block is read before any of it is written.
uint8_t *AES::Cipher(uint8_t *block) const {
  const uint32_t *table = Round;
  uint32_t c0 = LoadRow(block) ^ ColumnKeys[0][0];
  uint32_t c1 = LoadRow(block + 4) ^ ColumnKeys[0][1];
  uint32_t c2 = LoadRow(block + 8) ^ ColumnKeys[0][2];
  uint32_t c3 = LoadRow(block + 12) ^ ColumnKeys[0][3];
  for (size_t round = 1; round < Nr; ++round) {
    const uint32_t *key = ColumnKeys[round];
    const uint32_t n0 = RoundColumn(table, c0, c1, c2, c3, key[0]);
    const uint32_t n1 = RoundColumn(table, c1, c2, c3, c0, key[1]);
    const uint32_t n2 = RoundColumn(table, c2, c3, c0, c1, key[2]);
    const uint32_t n3 = RoundColumn(table, c3, c0, c1, c2, key[3]);
    c0 = n0;
    c1 = n1;
    c2 = n2;
    c3 = n3;
  }
  const uint32_t *key = ColumnKeys[Nr];
  StoreRow(block, LastColumn(table, c0, c1, c2, c3, key[0]));
  StoreRow(block + 4, LastColumn(table, c1, c2, c3, c0, key[1]));
  StoreRow(block + 8, LastColumn(table, c2, c3, c0, c1, key[2]));
  StoreRow(block + 12, LastColumn(table, c3, c0, c1, c2, key[3]));
  return block;
}

// FIPS-197 section 5.3, its first and last steps folded into the block's
// reading and writing as in Cipher. InvShiftRows turns row i right by i
// places, which is left by 4 - i.
uint8_t *AES::InvCipher(uint8_t *block) const {
  const uint8_t *box = InvSbox;
  uint64_t r01 = Pair(SubShiftBlock<0, 0>(box, block, RoundKeys[Nr]),
                      SubShiftBlock<1, 3>(box, block, RoundKeys[Nr]));
  uint64_t r23 = Pair(SubShiftBlock<2, 2>(box, block, RoundKeys[Nr]),
                      SubShiftBlock<3, 1>(box, block, RoundKeys[Nr]));
  r01 ^= LoadRows(RoundKeys[Nr - 1][0]);
  r23 ^= LoadRows(RoundKeys[Nr - 1][2]);
  InvMixPairs(r01, r23);
  for (size_t round = Nr - 2; round > 0; --round) {
    r01 = Pair(SubShift<0>(box, Low(r01)), SubShift<3>(box, High(r01)));
    r23 = Pair(SubShift<2>(box, Low(r23)), SubShift<1>(box, High(r23)));
    r01 ^= LoadRows(RoundKeys[round][0]);
    r23 ^= LoadRows(RoundKeys[round][2]);
    InvMixPairs(r01, r23);
  }
  SubShiftStore<0, 0>(box, Low(r01), RoundKeys[0], block);
  SubShiftStore<1, 3>(box, High(r01), RoundKeys[0], block);
  SubShiftStore<2, 2>(box, Low(r23), RoundKeys[0], block);
  SubShiftStore<3, 1>(box, High(r23), RoundKeys[0], block);
  return block;
}

void AES::MixColumns(uint8_t *state) {
  uint64_t r01 = LoadRows(state);
  uint64_t r23 = LoadRows(state + 8);
  MixPairs(r01, r23);
  StoreRow(state, Low(r01));
  StoreRow(state + 4, High(r01));
  StoreRow(state + 8, Low(r23));
  StoreRow(state + 12, High(r23));
}

void AES::InvMixColumns(uint8_t *state) {
  uint64_t r01 = LoadRows(state);
  uint64_t r23 = LoadRows(state + 8);
  InvMixPairs(r01, r23);
  StoreRow(state, Low(r01));
  StoreRow(state + 4, High(r01));
  StoreRow(state + 8, Low(r23));
  StoreRow(state + 12, High(r23));
}

} // namespace vornelix::crypto
