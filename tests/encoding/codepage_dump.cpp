// Writes what the platform's code-page converters make of a fixed set of
// inputs, one labelled line per case, to standard output. Built on the host
// and for Windows; differential.sh runs both and compares the lines, so
// every line depends only on the input and the converter. The cases: every
// UTF-16 unit, texts with surrogate pairs, every byte and every two-byte
// sequence through the strict code page 936 and the ANSI and UTF-8
// conversions, and UTF-8 sequences built around the edges of validity.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

#include "platform/platform.h"

namespace {

using namespace vornelix::platform;

std::string out;

void Hex(unsigned value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHex[(value >> shift) & 0xF];
  }
}

void Flush() {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

template <typename In>
void Label(const char *label, const std::vector<In> &input) {
  out += label;
  for (In unit : input) {
    out += ' ';
    Hex(unit, 2 * sizeof(In));
  }
  out += " ->";
}

template <typename Out>
void Written(const std::vector<Out> &result, int32_t written) {
  for (int32_t i = 0; i < written; ++i) {
    out += ' ';
    Hex(result[static_cast<size_t>(i)], 2 * sizeof(Out));
  }
  out += '\n';
  if (out.size() > (1u << 16)) {
    Flush();
  }
}

template <typename In, typename Out>
void Case(const char *label,
          int32_t (*convert)(const In *, int32_t, Out *, int32_t),
          const std::vector<In> &input) {
  Label(label, input);
  const int32_t count = static_cast<int32_t>(input.size());
  const int32_t needed = convert(input.data(), count, nullptr, 0);
  std::vector<Out> result(static_cast<size_t>(needed > 0 ? needed : 0) + 1);
  const int32_t written = convert(input.data(), count, result.data(), needed);
  if (written != needed) {
    out += " measured ";
    out += std::to_string(needed);
    out += " wrote ";
    out += std::to_string(written);
  } else if (written < 0) {
    out += " fail";
  }
  Written(result, written);
}

// The strict converters: a refusal prints its reason and position, which
// the Windows build finds on its failure path and the host in its one pass.
template <typename In, typename Out>
void Case(const char *label,
          vornelix::Result<int32_t> (*convert)(const In *, int32_t, Out *,
                                               int32_t),
          const std::vector<In> &input) {
  Label(label, input);
  const int32_t count = static_cast<int32_t>(input.size());
  const vornelix::Result<int32_t> needed =
      convert(input.data(), count, nullptr, 0);
  if (!needed.ok()) {
    out += " fail ";
    out += std::to_string(static_cast<int>(needed.error));
    out += " at ";
    out += std::to_string(needed.position);
    Written(std::vector<Out>(), 0);
    return;
  }
  std::vector<Out> result(static_cast<size_t>(needed.value) + 1);
  const vornelix::Result<int32_t> written =
      convert(input.data(), count, result.data(), needed.value);
  if (!written.ok() || written.value != needed.value) {
    out += " measured ";
    out += std::to_string(needed.value);
    out += " wrote ";
    out += std::to_string(written.value);
  }
  Written(result, written.ok() ? written.value : 0);
}

void Units() {
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const std::vector<char16_t> unit = {static_cast<char16_t>(u)};
    Case("wide-to-936", &WideToCp936, unit);
    Case("wide-to-ansi", &WideToAnsi, unit);
    Case("wide-to-utf8", &WideToUtf8, unit);
  }
  const std::vector<std::vector<char16_t>> texts = {
      {0xD83D, 0xDE00},         {u'a', 0xD83D, 0xDE00, u'b'},
      {0xD840, 0xDC00, 0x4E2D}, {0xDBFF, 0xDFFF},
      {0xDE00, 0xD83D},         {0xD83D, 0xD83D, 0xDE00},
      {0xD83D, 0xDE00, 0xDE00}, {u'x', 0xD800},
      {0xDC00, u'x'},           {0xD800, 0xDC00, 0xDBFF, 0xDFFF},
  };
  for (const auto &text : texts) {
    Case("wide-to-936", &WideToCp936, text);
    Case("wide-to-ansi", &WideToAnsi, text);
    Case("wide-to-utf8", &WideToUtf8, text);
  }
}

void Bytes() {
  for (unsigned first = 1; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      std::vector<uint8_t> bytes = {static_cast<uint8_t>(first)};
      if (second != 0) {
        bytes.push_back(static_cast<uint8_t>(second));
      }
      Case("936-to-wide", &Cp936ToWide, bytes);
      Case("ansi-to-wide", &AnsiToWide, bytes);
      Case("utf8-to-wide", &Utf8ToWide, bytes);
    }
  }
}

// Every lead byte from 0xC0 followed by up to three bytes from the edges of
// the continuation range and beyond, so that every overlong form, encoded
// surrogate, value past U+10FFFF and cut-off sequence appears, alone and
// before an ASCII letter.
void Utf8Edges() {
  const uint8_t edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90,
                           0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (unsigned lead = 0xC0; lead <= 0xFF; ++lead) {
    for (uint8_t b2 : edges) {
      for (uint8_t b3 : edges) {
        for (uint8_t b4 : edges) {
          std::vector<uint8_t> bytes = {static_cast<uint8_t>(lead), b2, b3, b4};
          Case("utf8-to-wide", &Utf8ToWide, bytes);
          bytes.push_back(0x41);
          Case("utf8-to-wide", &Utf8ToWide, bytes);
          bytes.resize(3);
          if (b4 == edges[0]) {
            Case("utf8-to-wide", &Utf8ToWide, bytes);
          }
        }
      }
    }
  }
}

} // namespace

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  out += "ansi-code-page " + std::to_string(GetACP()) + "\n";
#else
  out += "ansi-code-page 936\n";
#endif
  Units();
  Bytes();
  Utf8Edges();
  Flush();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
