// RFC 4648 section 4 Base64: encoder and stop-at-first-foreign-character
// decoder.
#include "crypto/base64.h"

#include <cstddef>

namespace vornelix::crypto {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kAlphabetSize = sizeof kAlphabet - 1;
static_assert(kAlphabetSize == 64, "one character per 6-bit value");

// The decoder's reverse of the alphabet, worked out by the compiler from the
// same characters: the value of each byte, -1 for bytes outside it.
struct ValueTable {
  int8_t value[256];
};

constexpr ValueTable MakeValueTable() {
  ValueTable table{};
  for (int c = 0; c < 256; ++c) {
    table.value[c] = -1;
  }
  for (size_t v = 0; v < kAlphabetSize; ++v) {
    table.value[static_cast<uint8_t>(kAlphabet[v])] = static_cast<int8_t>(v);
  }
  return table;
}

constexpr ValueTable kValues = MakeValueTable();

// The table admits exactly what the membership test admits, so the fast
// lookup and the documented rule cannot drift apart.
constexpr bool TableMatchesMembership() {
  for (int c = 0; c < 256; ++c) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if ((kValues.value[c] >= 0) != IsBase64Char(byte)) {
      return false;
    }
  }
  return true;
}
static_assert(TableMatchesMembership(), "alphabet and membership test differ");

// Full groups the decoder takes at most, so that the count, three bytes per
// group plus at most two from a final partial group, stays within int32_t.
constexpr size_t kMaxGroups = (INT32_MAX - 2) / 3;

} // namespace

const ByteString Base64Alphabet(reinterpret_cast<const uint8_t *>(kAlphabet),
                                kAlphabetSize);

ByteString Base64Encode(const uint8_t *bytes, uint32_t count) {
  ByteString text;
  // The alphabet is allocated at load; should that have failed there is
  // nothing to encode with.
  if (count == 0 || Base64Alphabet.size() != kAlphabetSize) {
    return text;
  }
  const uint64_t length = 4 * ((static_cast<uint64_t>(count) + 2) / 3);
  if (length > SIZE_MAX || !text.Reserve(static_cast<size_t>(length))) {
    return text;
  }
  const uint8_t *alphabet = Base64Alphabet.data();

  // Characters go out through a small buffer: appending them one at a time
  // would cost a call per character.
  uint8_t chunk[1024];
  size_t used = 0;
  uint32_t left = count;
  const uint8_t *in = bytes;
  while (left >= 3) {
    const uint32_t group = static_cast<uint32_t>(in[0]) << 16 |
                           static_cast<uint32_t>(in[1]) << 8 | in[2];
    chunk[used] = alphabet[group >> 18];
    chunk[used + 1] = alphabet[(group >> 12) & 0x3f];
    chunk[used + 2] = alphabet[(group >> 6) & 0x3f];
    chunk[used + 3] = alphabet[group & 0x3f];
    used += 4;
    in += 3;
    left -= 3;
    if (used == sizeof chunk) {
      text.Append(chunk, used);
      used = 0;
    }
  }
  if (left > 0) {
    // The missing bytes count as zeros; only the characters that carry a
    // bit of real input are written, then "=" for each missing byte.
    const uint32_t b1 = left == 2 ? in[1] : 0u;
    const uint32_t group = static_cast<uint32_t>(in[0]) << 16 | b1 << 8;
    chunk[used] = alphabet[group >> 18];
    chunk[used + 1] = alphabet[(group >> 12) & 0x3f];
    chunk[used + 2] = left == 2 ? alphabet[(group >> 6) & 0x3f] : '=';
    chunk[used + 3] = '=';
    used += 4;
  }
  // Room for every character was reserved above, so these cannot fail.
  text.Append(chunk, used);
  return text;
}

void Base64Decode(const ByteString &text, uint8_t *out, int32_t *count) {
  const uint8_t *in = text.data();
  size_t left = text.size();
  if (left > 4 * kMaxGroups) {
    left = 4 * kMaxGroups;
  }
  const int8_t *value = kValues.value;
  uint8_t *next = out;

  while (left >= 4) {
    const int32_t s0 = value[in[0]];
    const int32_t s1 = value[in[1]];
    const int32_t s2 = value[in[2]];
    const int32_t s3 = value[in[3]];
    if ((s0 | s1 | s2 | s3) < 0) {
      break; // the group holds the stop; the partial code below takes it
    }
    const uint32_t group =
        static_cast<uint32_t>(s0) << 18 | static_cast<uint32_t>(s1) << 12 |
        static_cast<uint32_t>(s2) << 6 | static_cast<uint32_t>(s3);
    next[0] = static_cast<uint8_t>(group >> 16);
    next[1] = static_cast<uint8_t>(group >> 8);
    next[2] = static_cast<uint8_t>(group);
    next += 3;
    in += 4;
    left -= 4;
  }

  // At most three alphabet characters remain before the stop or the end.
  uint32_t partial[3] = {0, 0, 0};
  size_t held = 0;
  while (held < 3 && held < left && value[in[held]] >= 0) {
    partial[held] = static_cast<uint32_t>(value[in[held]]);
    ++held;
  }
  if (held >= 2) {
    *next++ = static_cast<uint8_t>(partial[0] << 2 | partial[1] >> 4);
  }
  if (held == 3) {
    *next++ = static_cast<uint8_t>((partial[1] & 0x0f) << 4 | partial[2] >> 2);
  }
  *count = static_cast<int32_t>(next - out);
}

} // namespace vornelix::crypto
