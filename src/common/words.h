// Word-at-a-time tests on 16-bit units: four units side by side in one
// 64-bit word, the first unit in the low lane on the little-endian hosts
// and targets the library is built for.
#pragma once

#include <cstdint>
#include <cstring>

namespace vornelix::words {

constexpr int kUnitsPerWord = 4;
// One in the lowest bit of every lane; times a unit, that unit in every lane.
constexpr uint64_t kLaneOnes = 0x0001000100010001u;
constexpr uint64_t kLaneTops = 0x8000800080008000u;

// Four units from any alignment.
inline uint64_t LoadUnits(const char16_t *units) {
  uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

// Non-zero exactly when some lane of `word` is zero. Which lanes it flags
// is exact only up to the lowest zero lane (a borrow out of that lane may
// flag the next), so callers that need the lane look at the units again.
inline uint64_t ZeroLanes(uint64_t word) {
  return (word - kLaneOnes) & ~word & kLaneTops;
}

} // namespace vornelix::words
