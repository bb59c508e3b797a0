// EncodedLengthPlain sixteen bytes at a time: the same rule as lane-wise
// range tests; the plain loop takes the last fifteen bytes or fewer.
#include "encoding/url_length.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace vornelix::encoding {
namespace {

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

} // namespace

size_t EncodedLengthSse2(const uint8_t *bytes, size_t length) {
  size_t single = 0;
  size_t i = 0;
  for (; length - i >= 16; i += 16) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    // Letters of either case: 0x20 folds upper case onto lower.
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
  return 3 * i - 2 * single + EncodedLengthPlain(bytes + i, length - i);
}

} // namespace vornelix::encoding
#endif
