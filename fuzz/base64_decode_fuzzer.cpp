// Base64Decode on arbitrary text, and Base64Encode on arbitrary bytes.
//
// Invariants:
// - The decoder writes exactly the bytes a naive decoder written from the
//   stop rule gives (the longest leading run of alphabet characters, full
//   groups to three bytes, a final group of k characters to k - 1 bytes),
//   sets the count to their number, and touches no byte of the output
//   beyond that count; the output is exactly floor(3m/4) bytes long, the
//   documented minimum, so ASan sees any write past it.
// - Its verdict on the strict form equals a left-to-right scan written from
//   the rules of common/result.h: the first byte outside the alphabet that
//   is not "=" (foreign), a run of "=" that something follows (inside), then
//   the length (a multiple of 4), then more than two "=".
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

struct Verdict {
  vornelix::Error error;
  size_t position;
};

Verdict ReferenceVerdict(const ByteString &text) {
  using vornelix::Error;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) {
      return {Error::kBase64PadInside, i - padding};
    }
    if (Value(text[i]) < 0) {
      return {Error::kBase64Foreign, i};
    }
  }
  if (text.size() % 4 != 0) {
    return {Error::kBase64Length, text.size()};
  }
  if (padding > 2) {
    return {Error::kBase64Padding, text.size() - padding};
  }
  return {Error::kNone, 0};
}

void CheckDecode(const ByteString &text) {
  const size_t room = 3 * text.size() / 4;
  std::vector<uint8_t> expected = ReferenceDecode(text);
  // One byte more than documented room, holding a canary, catches a write
  // of exactly one byte too many without ASan; the rest ASan catches.
  std::vector<uint8_t> out(room + 1, kCanary);
  const vornelix::Result<size_t> decoded =
      vornelix::crypto::Base64Decode(text, out.data());
  const size_t count = decoded.value;
  VX_FUZZ_CHECK(count == expected.size(), "text %s: count %zu, expected %zu",
                Hex(text).c_str(), count, expected.size());
  const Verdict verdict = ReferenceVerdict(text);
  VX_FUZZ_CHECK(
      decoded.error == verdict.error && decoded.position == verdict.position,
      "text %s: error %d at %zu, expected %d at %zu", Hex(text).c_str(),
      static_cast<int>(decoded.error), decoded.position,
      static_cast<int>(verdict.error), verdict.position);
  VX_FUZZ_CHECK(expected.empty() || std::memcmp(out.data(), expected.data(),
                                                expected.size()) == 0,
                "text %s: decoded %s, expected %s", Hex(text).c_str(),
                Hex(out.data(), expected.size()).c_str(),
                Hex(expected.data(), expected.size()).c_str());
  for (size_t i = expected.size(); i < out.size(); ++i) {
    VX_FUZZ_CHECK(out[i] == kCanary,
                  "text %s: byte %zu beyond the count written",
                  Hex(text).c_str(), i);
  }
}

void CheckEncode(const ByteString &bytes) {
  const ByteString text = vornelix::crypto::Base64Encode(
      bytes.data(), static_cast<uint32_t>(bytes.size()));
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
  const vornelix::Result<size_t> decoded =
      vornelix::crypto::Base64Decode(text, back.data());
  VX_FUZZ_CHECK(decoded.ok() && decoded.value == bytes.size() &&
                    ByteString(back.data(), bytes.size()) == bytes,
                "bytes %s: encoded %s decodes to %zu bytes %s (error %d)",
                Hex(bytes).c_str(), Hex(text).c_str(), decoded.value,
                Hex(back.data(), decoded.value).c_str(),
                static_cast<int>(decoded.error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ByteString input(data, size);
  CheckDecode(input);
  CheckEncode(input);
  return 0;
}
