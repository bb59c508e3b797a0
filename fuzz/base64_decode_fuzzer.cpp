// Base64Decode on arbitrary text, and Base64Encode on arbitrary bytes.
//
// Invariants:
// - The decoder writes exactly the bytes a naive decoder written from the
//   stop rule gives (the longest leading run of alphabet characters, full
//   groups to three bytes, a final group of k characters to k - 1 bytes),
//   sets the count to their number, and touches no byte of the output
//   beyond that count; the output is exactly floor(3m/4) bytes long, the
//   documented minimum, so ASan sees any write past it.
// - The encoder gives 4 * ceil(n/3) characters, alphabet characters then at
//   most two "=", and decoding them gives the input back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/basic_string.h"
#include "crypto/base64.h"
#include "fuzz_input.h"

namespace {

using vornelix::ByteString;
using vornelix::fuzz::Hex;

int Value(uint8_t c) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int v = 0; v < 64; ++v) {
    if (static_cast<uint8_t>(kAlphabet[v]) == c) {
      return v;
    }
  }
  return -1;
}

// Bit by bit: every alphabet character adds six bits, every full eight
// bits are a byte, and leftover bits are dropped.
std::vector<uint8_t> ReferenceDecode(const ByteString &text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size() && Value(text[i]) >= 0; ++i) {
    bits = (bits << 6 | static_cast<uint32_t>(Value(text[i]))) & 0xFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  return out;
}

constexpr uint8_t kCanary = 0xA5;

void CheckDecode(const ByteString &text) {
  const size_t room = 3 * text.size() / 4;
  std::vector<uint8_t> expected = ReferenceDecode(text);
  // One byte more than documented room, holding a canary, catches a write
  // of exactly one byte too many without ASan; the rest ASan catches.
  std::vector<uint8_t> out(room + 1, kCanary);
  int32_t count = -7;
  vornelix::crypto::Base64Decode(text, out.data(), &count);
  VX_FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) == expected.size(),
                "text %s: count %d, expected %zu", Hex(text).c_str(), count,
                expected.size());
  VX_FUZZ_CHECK(expected.empty() ||
                    std::memcmp(out.data(), expected.data(), expected.size()) == 0,
                "text %s: decoded %s, expected %s", Hex(text).c_str(),
                Hex(out.data(), expected.size()).c_str(),
                Hex(expected.data(), expected.size()).c_str());
  for (size_t i = expected.size(); i < out.size(); ++i) {
    VX_FUZZ_CHECK(out[i] == kCanary, "text %s: byte %zu beyond the count written",
                  Hex(text).c_str(), i);
  }
}

void CheckEncode(const ByteString &bytes) {
  const ByteString text =
      vornelix::crypto::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
  VX_FUZZ_CHECK(text.size() == 4 * ((bytes.size() + 2) / 3),
                "bytes %s: %zu characters", Hex(bytes).c_str(), text.size());
  const size_t padding = bytes.size() % 3 == 0 ? 0 : 3 - bytes.size() % 3;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pad = i >= text.size() - padding;
    VX_FUZZ_CHECK(pad ? text[i] == '=' : Value(text[i]) >= 0,
                  "bytes %s: character %zu of %s", Hex(bytes).c_str(), i,
                  Hex(text).c_str());
  }
  std::vector<uint8_t> back(3 * text.size() / 4 + 1);
  int32_t count = -7;
  vornelix::crypto::Base64Decode(text, back.data(), &count);
  VX_FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) == bytes.size() &&
                    ByteString(back.data(), bytes.size()) == bytes,
                "bytes %s: encoded %s decodes to %d bytes %s", Hex(bytes).c_str(),
                Hex(text).c_str(), count,
                Hex(back.data(), count > 0 ? static_cast<size_t>(count) : 0).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ByteString input(data, size);
  CheckDecode(input);
  CheckEncode(input);
  return 0;
}
