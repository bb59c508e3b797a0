// What every fuzz target shares: a reader that turns the fuzzer's bytes into
// values, and the check that reports a broken invariant.
//
// The reader never fails: once the input is used up every value reads as 0
// and every string as empty, so a target needs no length checks of its own
// and a short input is simply a small case. It is plain C++ (no libFuzzer
// header), so the targets also build with gcc as replay programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/basic_string.h"

// A broken invariant: print what and where, then abort so that libFuzzer
// (or the replay program) records the input that did it.
#define VX_FUZZ_CHECK(condition, ...)                                          \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__,  \
                   #condition);                                                \
      std::fprintf(stderr, __VA_ARGS__);                                       \
      std::fprintf(stderr, "\n");                                              \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

namespace vornelix::fuzz {

class FuzzInput {
public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - used_; }
  bool empty() const { return used_ == size_; }

  uint8_t Byte() { return empty() ? 0 : data_[used_++]; }

  uint16_t U16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }

  uint32_t U32() {
    const uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }

  int32_t I32() {
    const uint32_t value = U32();
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }

  // At most `count` bytes, fewer when the input ends.
  ByteString Bytes(size_t count) {
    const size_t take = count < remaining() ? count : remaining();
    ByteString bytes(data_ + used_, take);
    used_ += take;
    return bytes;
  }

  ByteString Rest() { return Bytes(remaining()); }

  // At most `count` units, two little-endian bytes each.
  WideString Units(size_t count) {
    WideString units;
    for (size_t i = 0; i < count && remaining() >= 2; ++i) {
      units.Append(static_cast<char16_t>(U16()));
    }
    return units;
  }

private:
  const uint8_t *data_;
  size_t size_;
  size_t used_ = 0;
};

// Readable forms for failure messages.
inline std::string Hex(const uint8_t *bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}

inline std::string Hex(const ByteString &bytes) {
  return Hex(bytes.data(), bytes.size());
}

inline std::string Units(const WideString &text) {
  std::string out;
  char unit[8];
  for (size_t i = 0; i < text.size(); ++i) {
    std::snprintf(unit, sizeof unit, "%s%04x", i == 0 ? "" : " ",
                  static_cast<unsigned>(text[i]));
    out += unit;
  }
  return out;
}

} // namespace vornelix::fuzz
