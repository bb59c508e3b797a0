// FindFrom, FindLastFrom and Substring (the work of FindCharPos,
// rFindCharPos and substr) with arbitrary texts and numbers,
// against naive references.
//
// Input: a byte that picks how the texts are spelt (units from a
// three-letter alphabet so that matches are common, or raw UTF-16), the
// two numbers (raw 32-bit, or small, so that both extremes and the
// interesting middle come up), the needle's length (a byte, read modulo
// 16 below 0xF0; from 0xF0 up a 16-bit length follows, so that needles as
// long as the haystack come up and the searches' compare of long needles
// runs), the needle, then the haystack.
//
// Invariants (h, n the lengths, s the start, l the length):
// - FindFrom: -1 for s < 0; s for an empty needle when s <= h, else -1;
//   otherwise the smallest i >= s where the needle occurs, or -1.
// - FindLastFrom: with s <= 0 read as "from the end", the largest
//   i <= min(s, h) (an empty needle) or i <= min(s, h - n) where the needle
//   occurs, or -1.
// - Substring: from max(s, 0), min(l, rest) units, the rest when l <= 0, and
//   the empty text when the start is at or beyond the end.
#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "fuzz_input.h"
#include "search/search.h"

namespace {

using vornelix::WideString;
using vornelix::fuzz::Units;

bool OccursAt(const WideString &haystack, const WideString &needle, int64_t i) {
  if (i < 0 || i + static_cast<int64_t>(needle.size()) >
                   static_cast<int64_t>(haystack.size())) {
    return false;
  }
  for (size_t k = 0; k < needle.size(); ++k) {
    if (haystack[static_cast<size_t>(i) + k] != needle[k]) {
      return false;
    }
  }
  return true;
}

int32_t ReferenceFind(const WideString &haystack, const WideString &needle,
                      int32_t start) {
  if (start < 0) {
    return -1;
  }
  for (int64_t i = start; i <= static_cast<int64_t>(haystack.size()); ++i) {
    if (OccursAt(haystack, needle, i)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t ReferenceReverseFind(const WideString &haystack,
                             const WideString &needle, int32_t start) {
  const int64_t h = static_cast<int64_t>(haystack.size());
  const int64_t from = start <= 0 || start > h ? h : start;
  for (int64_t i = from; i >= 0; --i) {
    if (OccursAt(haystack, needle, i)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

WideString ReferenceSubstr(const WideString &text, int32_t start,
                           int32_t length) {
  WideString piece;
  int64_t taken = 0;
  for (int64_t i = start < 0 ? 0 : start; i < static_cast<int64_t>(text.size());
       ++i) {
    if (length > 0 && taken == length) {
      break;
    }
    piece.Append(text[static_cast<size_t>(i)]);
    ++taken;
  }
  return piece;
}

int32_t ReadNumber(vornelix::fuzz::FuzzInput &input, bool raw) {
  if (raw) {
    return input.I32();
  }
  return static_cast<int8_t>(input.Byte());
}

WideString ReadText(vornelix::fuzz::FuzzInput &input, size_t count, bool raw) {
  if (raw) {
    return input.Units(count);
  }
  WideString text;
  const vornelix::ByteString letters = input.Bytes(count);
  for (size_t i = 0; i < letters.size(); ++i) {
    text.Append(static_cast<char16_t>(u'a' + letters[i] % 3));
  }
  return text;
}

size_t ReadNeedleLength(vornelix::fuzz::FuzzInput &input) {
  const uint8_t byte = input.Byte();
  return byte < 0xF0 ? byte % 16 : input.U16();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vornelix::fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const bool raw_text = (mode & 1) != 0;
  const int32_t start = ReadNumber(input, (mode & 2) != 0);
  const int32_t length = ReadNumber(input, (mode & 4) != 0);
  const WideString needle = ReadText(input, ReadNeedleLength(input), raw_text);
  const WideString haystack = ReadText(input, input.remaining(), raw_text);

  const int32_t found = vornelix::search::FindFrom(haystack, needle, start);
  const int32_t expected = ReferenceFind(haystack, needle, start);
  VX_FUZZ_CHECK(found == expected, "FindFrom [%s] [%s] %d: %d, expected %d",
                Units(haystack).c_str(), Units(needle).c_str(), start, found,
                expected);

  const int32_t rfound =
      vornelix::search::FindLastFrom(haystack, needle, start);
  const int32_t rexpected = ReferenceReverseFind(haystack, needle, start);
  VX_FUZZ_CHECK(
      rfound == rexpected, "FindLastFrom [%s] [%s] %d: %d, expected %d",
      Units(haystack).c_str(), Units(needle).c_str(), start, rfound, rexpected);

  const WideString piece = vornelix::search::Substring(haystack, start, length);
  const WideString rpiece = ReferenceSubstr(haystack, start, length);
  VX_FUZZ_CHECK(piece == rpiece, "Substring [%s] %d %d: [%s], expected [%s]",
                Units(haystack).c_str(), start, length, Units(piece).c_str(),
                Units(rpiece).c_str());
  return 0;
}
