#include "diagnose.h"

#include <cstdint>
#include <cstdio>

#include "encoding/codepage.h"
#include "secret.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Units of the character at `index`: 2 for a whole surrogate pair, else 1.
size_t CharacterUnits(const WideString &text, size_t index) {
  // The bound is tested before the next unit is read, so a high surrogate at the end of the text
  // counts as one unit.
  return IsHighSurrogate(text[index]) && index + 1 < text.size() &&
                 IsLowSurrogate(text[index + 1])
             ? 2
             : 1;
}

std::string Hex(uint32_t value, int digits) {
  // `digits` is a minimum width, not a limit: 1F600 with 4 prints all five digits. A 32-bit value
  // needs at most eight.
  char buffer[16];
  (void)std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

bool IsLeadByte(uint8_t byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

} // namespace

size_t FindBestFit(const WideString &text, const ByteString &gbk) {
  // The text read back may be a key's or a plaintext's.
  Result<WideString> back = encoding::GbkToWide(gbk);
  // Declared after `back`, so it is destroyed first and the value still exists when it is wiped,
  // whichever return is taken.
  const WipeOnExit<WideString> back_wiped(&back.value);
  size_t units = 0;
  if (back.error == Error::kOutOfMemory) {
    return kNowhere; // no warning is worth failing for
  }
  if (!back.ok()) {
    // A best-fit code that does not read back at all: the unit whose code
    // holds the offset where reading stopped, unless one before it comes
    // back changed (the bytes before the stop read back).
    for (size_t offset = 0; offset < back.position; ++units) {
      // With a one-byte code, then a two-byte code where reading stopped at offset 1, the loop
      // runs once and `units` is 1, the index of the second unit.
      offset += IsLeadByte(gbk[offset]) ? 2u : 1u;
    }
    const size_t before = FindBestFit(WideString(text.data(), units),
                                      ByteString(gbk.data(), back.position));
    return before != kNowhere ? before : units;
  }
  for (; units < text.size() && units < back.value.size(); ++units) {
    if (back.value[units] != text[units]) {
      return units;
    }
  }
  // When one side is a prefix of the other, `units` is the shorter length, the first unit without
  // a partner.
  return back.value.size() == text.size() ? kNowhere : units;
}

std::string DescribeCp936Error(const ByteString &bytes, Error error,
                               size_t offset) {
  const uint8_t byte = bytes[offset];
  switch (error) {
  case Error::kTruncatedCode:
    return "byte " + Hex(byte, 2) +
           " begins a two-byte code but is the last byte";
  case Error::kInvalidTrail:
    return "bytes " + Hex(byte, 2) + " " + Hex(bytes[offset + 1], 2) +
           " are not a code page 936 character (" + Hex(bytes[offset + 1], 2) +
           " cannot follow a lead byte)";
  case Error::kUndefinedCode:
    if (IsLeadByte(byte)) {
      return "bytes " + Hex(byte, 2) + " " + Hex(bytes[offset + 1], 2) +
             " are not a code page 936 character (the code is undefined)";
    }
    return "byte " + Hex(byte, 2) + " is not a code page 936 character";
  default:
    return "the bytes cannot be read as code page 936";
  }
}

std::string DescribeSecretCp936Error(const ByteString &bytes, Error error,
                                     size_t offset) {
  switch (error) {
  case Error::kTruncatedCode:
    return "the last byte begins a two-byte code";
  case Error::kInvalidTrail:
    return "a lead byte is followed by a byte that cannot follow one";
  case Error::kUndefinedCode:
    return IsLeadByte(bytes[offset])
               ? "a two-byte code that code page 936 leaves undefined"
               : "a byte that is no code page 936 character";
  default:
    return "the bytes cannot be read as code page 936";
  }
}

size_t FindNul(const WideString &text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0) {
      return i;
    }
  }
  return kNowhere;
}

std::string DescribePosition(const WideString &text, size_t index) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < index && i < text.size();
       i += CharacterUnits(text, i)) {
    if (text[i] == u'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string DescribeSecretPosition(const WideString &text, size_t index,
                                   size_t first_offset) {
  size_t bytes = first_offset;
  for (size_t i = 0; i < index && i < text.size();) {
    const size_t units = CharacterUnits(text, i);
    const char16_t unit = text[i];
    // A lone surrogate counts as three bytes. With `first_offset` 3, a letter below 0x80 and
    // U+4E2D before the index, the result is 3 + 1 + 3 = 7.
    bytes += units == 2 ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    i += units;
  }
  return DescribePosition(text, index) + " (byte " + std::to_string(bytes) +
         ")";
}

std::string DescribeCharacter(const WideString &text, size_t index) {
  const char16_t unit = text[index];
  if (CharacterUnits(text, index) == 2) {
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    const uint32_t value = 0x10000 +
                           ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                           (text[index + 1] - 0xDC00u);
    size_t lone = 0;
    return "U+" + Hex(value, 4) + " \"" +
           EncodeUtf8(WideString(text.data() + index, 2), &lone) + "\"";
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
    return "U+" + Hex(unit, 4) + " (a lone surrogate)";
  }
  // Control characters are named, not printed, so a newline cannot break the message's line.
  if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) {
    return "U+" + Hex(unit, 4) + " (a control character)";
  }
  size_t lone = 0;
  return "U+" + Hex(unit, 4) + " \"" +
         EncodeUtf8(WideString(&text.data()[index], 1), &lone) + "\"";
}

size_t UnitOfCodePoint(const WideString &text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; seen < count && i < text.size(); ++seen) {
    // A pair advances two units for one code point; a count beyond the text ends at `text.size()`.
    i += CharacterUnits(text, i);
  }
  return i;
}

} // namespace vornelix::cli
