#include "encoding/url_encode.h"

#include "encoding/codepage.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornelix::encoding {
namespace {

// The tests of the "C" locale, which admit only ASCII; the process-wide
// locale may be anything while the installer runs.
constexpr bool IsAlnum(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

constexpr bool IsSpace(uint8_t byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

constexpr bool StaysAsItIs(uint8_t byte) {
  return IsAlnum(byte) || byte == '-' || byte == '_' || byte == '.' ||
         IsSpace(byte);
}

// What each byte becomes, worked out by the compiler from the rules above:
// up to three characters, then their number in the fourth byte, so that
// the loop loads and stores a fixed four bytes and moves on by the number,
// with no test per byte (the number is overwritten by what follows).
struct EncodeTable {
  uint8_t text[256][4];
};

constexpr EncodeTable MakeEncodeTable() {
  constexpr char kHexDigits[] = "0123456789abcdef";
  EncodeTable table{};
  for (int value = 0; value < 256; ++value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    uint8_t *text = table.text[value];
    if (IsSpace(byte)) {
      text[0] = '+';
      text[3] = 1;
    } else if (StaysAsItIs(byte)) {
      text[0] = byte;
      text[3] = 1;
    } else {
      text[0] = '%';
      text[1] = static_cast<uint8_t>(kHexDigits[byte >> 4]);
      text[2] = static_cast<uint8_t>(kHexDigits[byte & 0x0F]);
      text[3] = 3;
    }
  }
  return table;
}

constexpr EncodeTable kEncode = MakeEncodeTable();

#if defined(__SSE2__)
// The lanes of `v` that lie in [lo, hi], as unsigned bytes; SSE2 compares
// signed bytes only, so both sides are moved by 0x80.
__m128i InRange(__m128i v, uint8_t lo, uint8_t hi) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i shifted = _mm_xor_si128(
      _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo))), flip);
  return _mm_cmplt_epi8(shifted,
                        _mm_set1_epi8(static_cast<char>((hi - lo + 1) ^ 0x80)));
}

__m128i Equal(__m128i v, char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
#endif

// The length of the encoded text: three for each byte, less two for each
// that stays one character. Sixteen bytes at a time where the processor
// has SSE2 (the x86-64 host); the table gives the rest.
size_t EncodedLength(const uint8_t *in, size_t length) {
  size_t single = 0;
  size_t i = 0;
#if defined(__SSE2__)
  for (; length - i >= 16; i += 16) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
    const __m128i letters =
        InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i stays =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(InRange(v, '0', '9'), letters),
                                  _mm_or_si128(Equal(v, '-'), Equal(v, '_'))),
                     _mm_or_si128(_mm_or_si128(Equal(v, '.'), Equal(v, ' ')),
                                  InRange(v, '\t', '\r')));
    single += static_cast<size_t>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(stays))));
  }
#endif
  for (; i < length; ++i) {
    single += kEncode.text[in[i]][3] == 1 ? 1u : 0u;
  }
  return 3 * length - 2 * single;
}

// The encoded text goes out through a buffer on the stack into a result
// reserved at its exact length, so the result holds no unused room.
constexpr size_t kChunk = 1024;
// Input bytes per chunk: three output bytes each at most, plus the padding
// of the last fixed-size store.
constexpr size_t kChunkInput = (kChunk - 4) / 3;

} // namespace

ByteString UrlEncodeBytes(const ByteString &bytes) {
  const void *nul = std::memchr(bytes.data(), 0, bytes.size());
  const size_t length =
      nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) -
                                           bytes.data())
                     : bytes.size();
  if (length == 0 || length > SIZE_MAX / 4) {
    return ByteString();
  }
  const uint8_t *in = bytes.data();
  ByteString encoded;
  if (!encoded.Reserve(EncodedLength(in, length))) {
    return ByteString();
  }
  uint8_t chunk[kChunk];
  for (size_t done = 0; done < length;) {
    const size_t take =
        length - done < kChunkInput ? length - done : kChunkInput;
    uint8_t *next = chunk;
    for (size_t i = done; i < done + take; ++i) {
      const uint8_t *text = kEncode.text[in[i]];
      std::memcpy(next, text, 4);
      next += text[3];
    }
    // Cannot fail within the reserved room.
    encoded.Append(chunk, static_cast<size_t>(next - chunk));
    done += take;
  }
  return encoded;
}

WideString UrlEncode(const WideString &text) {
  // In two statements so that the code page 936 bytes are released before
  // the widening, which holds the largest buffers of the call.
  const ByteString encoded = UrlEncodeBytes(WideToGbk(text).value);
  return GbkToWide(encoded).value;
}

} // namespace vornelix::encoding
