#include "utf8.h"

#include <cstdint>
#include <cstdio>

#include "errors.h"

namespace vornelix::cli {
namespace {

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at bytes[0..count) and its value,
// or 0 when there is none (RFC 3629 section 4, the table of well-formed
// sequences: it excludes overlong forms and surrogates by the ranges allowed
// for the second byte).
size_t ReadSequence(const uint8_t *bytes, size_t count, uint32_t *value) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) {
    *value = lead;
    return 1;
  }
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (count < length || bytes[1] < low || bytes[1] > high) {
    return 0;
  }
  uint32_t result = lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(bytes[i])) {
      return 0;
    }
    result = result << 6 | (bytes[i] & 0x3Fu);
  }
  *value = result;
  return length;
}

} // namespace

std::string DescribeByteOffset(const std::string &bytes, size_t offset,
                               size_t first_offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if (!IsContinuation(byte)) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         " (byte " + std::to_string(first_offset + offset) + ")";
}

size_t FindInvalidUtf8(const uint8_t *bytes, size_t count) {
  size_t offset = 0;
  while (offset < count) {
    uint32_t value;
    const size_t length = ReadSequence(bytes + offset, count - offset, &value);
    if (length == 0) {
      return offset;
    }
    offset += length;
  }
  return std::string::npos;
}

size_t DecodeUtf8Into(const uint8_t *bytes, size_t count, WideString *text) {
  // No sequence yields more UTF-16 units than it has bytes.
  if (!text->Resize(count)) {
    return kOutOfRoom;
  }
  char16_t *units = text->mutable_data();
  size_t put = 0;
  size_t offset = 0;
  while (offset < count) {
    uint32_t value;
    const size_t length = ReadSequence(bytes + offset, count - offset, &value);
    if (length == 0) {
      (void)text->Resize(put);
      return offset;
    }
    if (value < 0x10000) {
      units[put++] = static_cast<char16_t>(value);
    } else {
      units[put++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      units[put++] =
          static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    }
    offset += length;
  }
  (void)text->Resize(put);
  return std::string::npos;
}

WideString DecodeUtf8(const std::string &bytes, const std::string &what,
                      size_t first_offset, bool secret) {
  const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
  WideString text;
  const size_t offset = DecodeUtf8Into(data, bytes.size(), &text);
  if (offset == kOutOfRoom) {
    throw Failure("out of memory reading " + what);
  }
  if (offset != std::string::npos) {
    const std::string where = what + " is not UTF-8 at " +
                              DescribeByteOffset(bytes, offset, first_offset);
    if (secret) {
      throw Failure(where + ": the sequence there is malformed or cut short");
    }
    char hex[8];
    (void)std::snprintf(hex, sizeof hex, "0x%02X", data[offset]);
    throw Failure(where + ": the sequence that begins with " + hex +
                  " is malformed or cut short");
  }
  return text;
}

size_t AppendUtf8(const WideString &text, std::string *out) {
  const size_t size = text.size();
  const size_t start = out->size();
  // Counted first, so that no byte beyond the result is touched: exactly,
  // but for a surrogate pair's four bytes, counted as six.
  size_t room = 0;
  for (size_t i = 0; i < size; ++i) {
    room += 1u + (text[i] >= 0x80 ? 1u : 0u) + (text[i] >= 0x800 ? 1u : 0u);
  }
  if (out->capacity() - start < room + 1) {
    out->reserve(start + room + 1); // the newline after a result
  }
  out->resize(start + room);
  auto *const begin = reinterpret_cast<uint8_t *>(&(*out)[0]);
  uint8_t *put = begin + start;
  size_t lone = 0;
  for (size_t i = 0; i < size; ++i) {
    uint32_t value = text[i];
    if (value < 0x80) {
      *put++ = static_cast<uint8_t>(value);
      continue;
    }
    if (value < 0x800) {
      *put++ = static_cast<uint8_t>(0xC0 | value >> 6);
      *put++ = static_cast<uint8_t>(0x80 | (value & 0x3F));
      continue;
    }
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < size &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) +
              (static_cast<uint32_t>(text[++i]) - 0xDC00);
      *put++ = static_cast<uint8_t>(0xF0 | value >> 18);
      *put++ = static_cast<uint8_t>(0x80 | (value >> 12 & 0x3F));
      *put++ = static_cast<uint8_t>(0x80 | (value >> 6 & 0x3F));
      *put++ = static_cast<uint8_t>(0x80 | (value & 0x3F));
      continue;
    }
    if (value >= 0xD800 && value <= 0xDFFF) {
      value = 0xFFFD;
      ++lone;
    }
    *put++ = static_cast<uint8_t>(0xE0 | value >> 12);
    *put++ = static_cast<uint8_t>(0x80 | (value >> 6 & 0x3F));
    *put++ = static_cast<uint8_t>(0x80 | (value & 0x3F));
  }
  out->resize(static_cast<size_t>(put - begin));
  return lone;
}

std::string EncodeUtf8(const WideString &text, size_t *lone_surrogates) {
  std::string out;
  *lone_surrogates = AppendUtf8(text, &out);
  return out;
}

} // namespace vornelix::cli
