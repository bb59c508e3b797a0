#include "encoding/codepage.h"

#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vornelix::encoding {
namespace {

// Longer inputs fail like any other conversion: the platform counts in
// int32_t, and a result may be up to three times the input.
constexpr size_t kMaxInput = INT32_MAX / 4;

size_t TextLength(const ByteString &bytes) {
  const void *nul = std::memchr(bytes.data(), 0, bytes.size());
  return nul != nullptr ? static_cast<size_t>(
                              static_cast<const uint8_t *>(nul) - bytes.data())
                        : bytes.size();
}

// Four units at a time: a text from the installer is up to string size
// units long and holds no NUL, so the scan is usually the whole of it.
size_t TextLength(const WideString &text) {
  const char16_t *units = text.data();
  const size_t size = text.size();
  size_t length = 0;
  for (; size - length >= 4; length += 4) {
    uint64_t block;
    std::memcpy(&block, units + length, sizeof block);
    if (((block - 0x0001000100010001u) & ~block & 0x8000800080008000u) != 0) {
      break;
    }
  }
  while (length < size && units[length] != 0) {
    ++length;
  }
  return length;
}

template <typename In, typename Out>
using Converter = int32_t (*)(const In *, int32_t, Out *, int32_t);

// Where a long text may be cut so that each piece converts on its own
// exactly as it does within the whole: the length of the first piece, at
// most `limit` units, or 0 when there is no such place in it.
//
// UTF-16 is cut anywhere but inside a surrogate pair. Bytes are cut after a
// run of `ascii_run` bytes below 0x80: no such byte is a lead byte in any
// double-byte code page (or in UTF-8), so a character starts after it. The
// system's UTF-8 reading treats a sequence that runs past the end of its
// input unlike one cut short inside it, so there the run must be as long as
// the longest sequence's trail (three): then no sequence before the cut can
// reach past it.
size_t CutAt(const char16_t *units, size_t limit, size_t /*ascii_run*/) {
  return units[limit - 1] >= 0xD800 && units[limit - 1] <= 0xDBFF ? limit - 1
                                                                  : limit;
}

size_t CutAt(const uint8_t *bytes, size_t limit, size_t ascii_run) {
  size_t run = 0;
  for (size_t end = limit; end > 0; --end) {
    run = bytes[end - 1] < 0x80 ? run + 1 : 0;
    if (run == ascii_run) {
      return end - 1 + ascii_run;
    }
  }
  return 0;
}

// Each conversion in one pass: a text that fits goes through a buffer on
// the stack; a longer one is cut into pieces (CutAt) that go through the
// same buffer onto the end of the result, so the result is the only heap
// block and no whole-text copy is made. Only a text that cannot be cut
// goes through the heap whole. Empty when the input is empty, the
// conversion fails or memory runs out.
constexpr size_t kBufferBytes = 4096;

template <typename In, typename Out>
bool ConvertWhole(const In *input, size_t length, Converter<In, Out> convert,
                  size_t per_unit, BasicString<Out> &result) {
  const size_t room = per_unit * length;
  Out *buffer = static_cast<Out *>(std::malloc(room * sizeof(Out)));
  if (buffer == nullptr) {
    return false;
  }
  const int32_t written = convert(input, static_cast<int32_t>(length), buffer,
                                  static_cast<int32_t>(room));
  const bool converted =
      written > 0 && result.Append(buffer, static_cast<size_t>(written));
  std::free(buffer);
  return converted;
}

template <typename In, typename Out>
BasicString<Out> Convert(const BasicString<In> &input,
                         Converter<In, Out> convert, size_t per_unit,
                         size_t ascii_run) {
  const size_t length = TextLength(input);
  if (length == 0 || length > kMaxInput) {
    return BasicString<Out>();
  }
  Out buffer[kBufferBytes / sizeof(Out)];
  constexpr size_t kBufferUnits = sizeof buffer / sizeof(Out);
  const size_t piece = kBufferUnits / per_unit;
  const In *in = input.data();
  BasicString<Out> result;
  for (size_t done = 0; done < length;) {
    size_t take = length - done;
    if (take > piece) {
      take = CutAt(in + done, piece, ascii_run);
      if (take == 0) {
        if (!ConvertWhole(in + done, length - done, convert, per_unit,
                          result)) {
          return BasicString<Out>();
        }
        break;
      }
    }
    const int32_t written = convert(in + done, static_cast<int32_t>(take),
                                    buffer, static_cast<int32_t>(kBufferUnits));
    if (written <= 0) {
      return BasicString<Out>();
    }
    // The first piece tells how much the text grows or shrinks: room for
    // the whole at that rate, so that a uniform text needs no regrowth and
    // holds little unused room. Append grows it when the rest gives more.
    if (done == 0 && take < length &&
        !result.Reserve(static_cast<size_t>(
            (static_cast<uint64_t>(written) * length + take - 1) / take))) {
      return BasicString<Out>();
    }
    if (!result.Append(buffer, static_cast<size_t>(written))) {
      return BasicString<Out>();
    }
    done += take;
  }
  // The input holds no NUL, and no code page here makes one of anything
  // else, so the result needs no cut.
  return result;
}

// The worst cases, which size the pieces. Code page 936 takes at most two
// bytes for a unit and gives at most one unit for a byte. The ANSI code
// page may be a double-byte one or UTF-8, so a unit may take up to three
// bytes there; a byte of either gives at most one unit. UTF-8 takes at
// most three bytes for a unit (four for a surrogate pair) and gives at most
// one unit for a byte.
constexpr size_t kGbkPerUnit = 2;
constexpr size_t kAnsiPerUnit = 3;
constexpr size_t kUtf8PerUnit = 3;
constexpr size_t kUnitsPerByte = 1;
// The ASCII run a byte text is cut after (CutAt); the ANSI code page may
// be UTF-8.
constexpr size_t kGbkRun = 1;
constexpr size_t kUtf8Run = 3;
constexpr size_t kAnyRun = 0; // unused for UTF-16 input

} // namespace

ByteString WideToGbk(const WideString &text) {
  return Convert(text, &platform::WideToCp936, kGbkPerUnit, kAnyRun);
}

WideString GbkToWide(const ByteString &bytes) {
  return Convert(bytes, &platform::Cp936ToWide, kUnitsPerByte, kGbkRun);
}

ByteString AnsiToUtf8(const ByteString &bytes) {
  return Convert(Convert(bytes, &platform::AnsiToWide, kUnitsPerByte, kUtf8Run),
                 &platform::WideToUtf8, kUtf8PerUnit, kAnyRun);
}

ByteString Utf8ToAnsi(const ByteString &bytes) {
  return Convert(Convert(bytes, &platform::Utf8ToWide, kUnitsPerByte, kUtf8Run),
                 &platform::WideToAnsi, kAnsiPerUnit, kAnyRun);
}

} // namespace vornelix::encoding
