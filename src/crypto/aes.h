// AES-128 block cipher (FIPS-197, Nk = 4, Nb = 4, Nr = 10) on single
// 16-byte blocks. Modes, padding and text forms are the callers' business.
//
// Contract:
// - The constructor reads exactly 16 key bytes; every key value, all zeros
//   included, is an ordinary key. Bringing a shorter key to 16 bytes is the
//   caller's job.
// - Cipher and InvCipher transform one 16-byte block in place and return the
//   block's address. They read the whole block first and write the result
//   last, so the block never holds an intermediate value.
// - Nothing fails and nothing is checked: the caller guarantees 16 readable
//   key bytes and 16 readable and writable bytes per block.
// - The object holds no copy of the key block, and its destructor clears
//   the round keys. The caller clears its own key block.
// - A built object never changes. It may be used from several threads at
//   once; objects share nothing.
//
// NOT CONSTANT-TIME. Cipher's rounds are lookups in a 1 KiB table of
// 4-byte entries, InvSubBytes and SubWord in 256-byte tables, all indexed
// by key- and data-dependent bytes, so which cache lines are touched, and
// therefore the timing, depends on the secret. Do not use this where an
// attacker can time the process or share its caches.
//
// Layout: the state is held row by row, byte (row, col) at index
// 4 * row + col, and a block enters and leaves by state(row, col) =
// block[row + 4 * col] (FIPS-197 section 3.4). The round keys use the
// state's layout, so AddRoundKey is a byte-wise XOR of 16 bytes; Cipher
// works on columns and keeps the same keys as column words too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornelix::crypto {

// FIPS-197 parameters of AES-128.
constexpr size_t Nb = 4;  // columns of the state
constexpr size_t Nk = 4;  // 32-bit words of the key
constexpr size_t Nr = 10; // rounds

constexpr size_t kAesBlockSize = 4 * Nb;
constexpr size_t kAesKeySize = 4 * Nk;

class AES {
public:
  // One round key in the state's layout: [row][col].
  using RoundKey = uint8_t[4][Nb];

  // Builds Cipher's round table and copies the inverse S-box into the
  // object, and expands the 16 bytes at `key`.
  explicit AES(const uint8_t *key);
  // Clears the round keys, which give the key back.
  virtual ~AES();

  // An object is fixed at construction; a new key needs a new object.
  AES(const AES &) = delete;
  AES &operator=(const AES &) = delete;

  // FIPS-197 section 5.1: encrypts the 16 bytes at `block` in place.
  uint8_t *Cipher(uint8_t *block) const;
  // FIPS-197 section 5.3 (the inverse cipher, not the equivalent inverse
  // cipher of 5.3.5): decrypts the 16 bytes at `block` in place with the
  // same round keys as Cipher.
  uint8_t *InvCipher(uint8_t *block) const;

  // Round key `round` (0 to Nr) of the expanded key: [row][col] is byte
  // `row` of the key-schedule word w[4 * round + col].
  const RoundKey &ExpandedKey(size_t round) const { return RoundKeys[round]; }

  // The column mixes on a 16-byte state held row by row, in place.
  // InvCipher does this arithmetic on the state kept in registers; these
  // are its byte-array forms, which tests hold to FIPS-197.
  static void MixColumns(uint8_t *state);
  static void InvMixColumns(uint8_t *state);

private:
  // FIPS-197 section 5.2: fills all Nr + 1 round keys from the 16 key bytes.
  void KeyExpansion(const uint8_t *key, RoundKey (&round_keys)[Nr + 1]) const;

  // Entry x: the column that MixColumns makes of S(x) in row 0, bytes
  // 2 S(x), S(x), S(x), 3 S(x) from the low one; rows 1 to 3 are it
  // turned left by 8, 16 and 24 bits.
  uint32_t Round[256];
  uint8_t InvSbox[256];
  RoundKey RoundKeys[Nr + 1];
  // Round key r's column c as a word, row 0 in its low byte.
  uint32_t ColumnKeys[Nr + 1][Nb];
};

} // namespace vornelix::crypto
