#include "diagnose.h"

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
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
  return IsHighSurrogate(text[index]) && index + 1 < text.size() &&
                 IsLowSurrogate(text[index + 1])
             ? 2
             : 1;
}

std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  (void)std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

bool IsLeadByte(uint8_t byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

bool ConvertsToWide(const uint8_t *bytes, int32_t count) {
  char16_t unit[2];
  return platform::Cp936ToWide(bytes, count, unit, 2) > 0;
}

} // namespace

size_t FindUnconvertible(const WideString &text) {
  uint8_t bytes[8];
  for (size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
    const auto units = static_cast<int32_t>(CharacterUnits(text, i));
    if (platform::WideToCp936(text.data() + i, units, bytes, sizeof bytes) <=
        0) {
      return i;
    }
  }
  return kNowhere;
}

size_t FindBestFit(const WideString &text) {
  uint8_t bytes[8];
  char16_t back[4];
  for (size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
    const auto units = static_cast<int32_t>(CharacterUnits(text, i));
    const int32_t count =
        platform::WideToCp936(text.data() + i, units, bytes, sizeof bytes);
    if (count <= 0) {
      continue;
    }
    const int32_t read = platform::Cp936ToWide(bytes, count, back, 4);
    if (read != units || back[0] != text[i]) {
      return i;
    }
  }
  return kNowhere;
}

size_t FindInvalidCp936(const ByteString &bytes, std::string *why) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    const uint8_t byte = bytes[offset];
    // The platform converters take no NUL; the plug-in's text ends there.
    if (byte == 0 || (IsLeadByte(byte) && offset + 1 < bytes.size() &&
                      bytes[offset + 1] == 0)) {
      const size_t at = byte == 0 ? offset : offset + 1;
      *why = "a NUL byte ends the text there";
      return at;
    }
    if (!IsLeadByte(byte)) {
      if (!ConvertsToWide(&byte, 1)) {
        *why = "byte " + Hex(byte, 2) + " is not a code page 936 character";
        return offset;
      }
      ++offset;
      continue;
    }
    if (offset + 1 == bytes.size()) {
      *why = "byte " + Hex(byte, 2) +
             " begins a two-byte code but is the last byte";
      return offset;
    }
    if (!ConvertsToWide(bytes.data() + offset, 2)) {
      *why = "bytes " + Hex(byte, 2) + " " + Hex(bytes[offset + 1], 2) +
             " are not a code page 936 character";
      return offset;
    }
    offset += 2;
  }
  return kNowhere;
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

std::string DescribeCharacter(const WideString &text, size_t index) {
  const char16_t unit = text[index];
  if (CharacterUnits(text, index) == 2) {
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
    i += CharacterUnits(text, i);
  }
  return i;
}

} // namespace vornelix::cli
