// The code-page converters on Windows: the system's own functions and
// tables. Code page 936 is named directly rather than reached through the
// C run time's locale, which belongs to the whole installer process.
#include "platform/platform.h"

#include <windows.h>

#include "platform/utf8_character.h"

#include <cstdlib>
#include <cstring>

namespace vornelix::platform {
namespace {

constexpr UINT kGbk = 936;

// wchar_t is the 16-bit UTF-16 unit on Windows.
const wchar_t *Wide(const char16_t *text) {
  return reinterpret_cast<const wchar_t *>(text);
}
wchar_t *Wide(char16_t *text) {
  return reinterpret_cast<wchar_t *>(text);
}
const char *Narrow(const uint8_t *bytes) {
  return reinterpret_cast<const char *>(bytes);
}
char *Narrow(uint8_t *bytes) {
  return reinterpret_cast<char *>(bytes);
}

// The system functions measure when given no output and read an output
// size of 0 as "measure" too, so an empty but present output is handled
// here instead. Both reject an empty input; an empty input converts to an
// empty output.
bool NoRoom(const void *out, int32_t capacity) {
  return out != nullptr && capacity <= 0;
}

} // namespace

namespace {

Result<int32_t> Failed(Error error, int32_t at) {
  return {-1, error, static_cast<size_t>(at)};
}

#if defined(VORNELIX_PLAIN_REFUSALS)
// The plug-in DLL answers every refusal with the same empty string and
// reads no reason, so it goes without the search for one: the likelier
// reason, no position.
Result<int32_t> WhyNoGbk(const char16_t * /*text*/, int32_t /*count*/) {
  return Failed(Error::kNoGbkForm, 0);
}

Result<int32_t> WhyNotGbk(const uint8_t * /*bytes*/, int32_t /*count*/) {
  return Failed(Error::kUndefinedCode, 0);
}
#else
bool NoGbkForm(const char16_t *text, int32_t count) {
  BOOL used_default = FALSE;
  return WideCharToMultiByte(kGbk, 0, Wide(text), count, nullptr, 0, nullptr,
                             &used_default) <= 0 ||
         used_default;
}

bool IsGbk(const uint8_t *bytes, int32_t count) {
  return MultiByteToWideChar(kGbk, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS,
                             Narrow(bytes), count, nullptr, 0) > 0;
}

// The system does not say where a conversion failed. Found again only on
// that path, one character at a time (a surrogate pair is one), so that
// the common path is the one call.
Result<int32_t> WhyNoGbk(const char16_t *text, int32_t count) {
  for (int32_t i = 0; i < count;) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < count &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    const int32_t units = pair ? 2 : 1;
    if (NoGbkForm(text + i, units)) {
      return Failed(Error::kNoGbkForm, i);
    }
    i += units;
  }
  return Failed(Error::kNoRoom, 0);
}

Result<int32_t> WhyNotGbk(const uint8_t *bytes, int32_t count) {
  for (int32_t i = 0; i < count;) {
    if (!IsDBCSLeadByteEx(kGbk, bytes[i])) {
      if (!IsGbk(bytes + i, 1)) {
        return Failed(Error::kUndefinedCode, i);
      }
      ++i;
      continue;
    }
    if (i + 1 == count) {
      return Failed(Error::kTruncatedCode, i);
    }
    if (!IsGbk(bytes + i, 2)) {
      // The trail bytes of code page 936.
      const uint8_t trail = bytes[i + 1];
      const bool trail_byte =
          (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE);
      return Failed(trail_byte ? Error::kUndefinedCode : Error::kInvalidTrail,
                    i);
    }
    i += 2;
  }
  return Failed(Error::kNoRoom, 0);
}
#endif

} // namespace

Result<int32_t> WideToCp936(const char16_t *text, int32_t count, uint8_t *out,
                            int32_t capacity) {
  if (count <= 0) {
    return {0};
  }
  if (NoRoom(out, capacity)) {
    return Failed(Error::kNoRoom, 0);
  }
  // Flags 0 allows the best-fit substitutions; the used-default flag is
  // what tells a character the code page cannot hold, since with it the
  // call still succeeds.
  BOOL used_default = FALSE;
  int written = WideCharToMultiByte(kGbk, 0, Wide(text), count, Narrow(out),
                                    out != nullptr ? capacity : 0, nullptr,
                                    &used_default);
  return written > 0 && !used_default ? Result<int32_t>{written}
                                      : WhyNoGbk(text, count);
}

Result<int32_t> Cp936ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                            int32_t capacity) {
  if (count <= 0) {
    return {0};
  }
  if (NoRoom(out, capacity)) {
    return Failed(Error::kNoRoom, 0);
  }
  int written = MultiByteToWideChar(kGbk, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS,
                                    Narrow(bytes), count, Wide(out),
                                    out != nullptr ? capacity : 0);
  return written > 0 ? Result<int32_t>{written} : WhyNotGbk(bytes, count);
}

int32_t AnsiToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  if (count <= 0 || NoRoom(out, capacity)) {
    return 0;
  }
  return MultiByteToWideChar(CP_ACP, 0, Narrow(bytes), count, Wide(out),
                             out != nullptr ? capacity : 0);
}

Result<int32_t> AnsiToWideStrict(const uint8_t *bytes, int32_t count,
                                 char16_t *out, int32_t capacity) {
  if (count <= 0) {
    return {0};
  }
  if (NoRoom(out, capacity)) {
    return Failed(Error::kNoRoom, 0);
  }
  const int written =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, Narrow(bytes), count,
                          Wide(out), out != nullptr ? capacity : 0);
  if (written > 0) {
    return {written};
  }
  return Failed(GetLastError() == ERROR_INSUFFICIENT_BUFFER
                    ? Error::kNoRoom
                    : Error::kNotAnsiText,
                0);
}

Result<int32_t> WideToAnsiExact(const char16_t *text, int32_t count,
                                uint8_t *out, int32_t capacity) {
  if (count <= 0) {
    return {0};
  }
  if (NoRoom(out, capacity)) {
    return Failed(Error::kNoRoom, 0);
  }
  const int room = out != nullptr ? capacity : 0;
  int written;
  BOOL used_default = FALSE;
  if (GetACP() == CP_UTF8) {
    // UTF-8 holds every character; the system takes neither the best-fit
    // flag nor a used-default flag for it, and refuses a lone surrogate
    // only when asked to.
    written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, Wide(text),
                                  count, Narrow(out), room, nullptr, nullptr);
  } else {
    // Without best fit, a character that has no form of its own takes the
    // default character, and the used-default flag tells it.
    written =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide(text), count,
                            Narrow(out), room, nullptr, &used_default);
  }
  if (written > 0 && !used_default) {
    return {written};
  }
  return Failed(written <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER
                    ? Error::kNoRoom
                    : Error::kNoAnsiForm,
                0);
}

int32_t WideToAnsi(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
  if (count <= 0 || NoRoom(out, capacity)) {
    return 0;
  }
  return WideCharToMultiByte(CP_ACP, 0, Wide(text), count, Narrow(out),
                             out != nullptr ? capacity : 0, nullptr, nullptr);
}

int32_t Utf8ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  if (count <= 0 || NoRoom(out, capacity)) {
    return 0;
  }
  // The decoder reads a sequence cut short by the end of its input
  // differently from one cut short by a byte that cannot continue it, so
  // the text is converted with its terminator, as a caller passing -1 would
  // have it, and the terminator is dropped again if it comes out.
  char *terminated =
      static_cast<char *>(std::malloc(static_cast<size_t>(count) + 1));
  if (terminated == nullptr) {
    return 0;
  }
  std::memcpy(terminated, bytes, static_cast<size_t>(count));
  terminated[count] = '\0';
  int32_t length = 0;
  int needed =
      MultiByteToWideChar(CP_UTF8, 0, terminated, count + 1, nullptr, 0);
  wchar_t *units = needed > 0
                       ? static_cast<wchar_t *>(std::malloc(
                             static_cast<size_t>(needed) * sizeof(wchar_t)))
                       : nullptr;
  if (units != nullptr) {
    length =
        MultiByteToWideChar(CP_UTF8, 0, terminated, count + 1, units, needed);
    if (length > 0 && units[length - 1] == L'\0') {
      --length;
    }
    if (out != nullptr) {
      if (length <= capacity) {
        std::memcpy(out, units, static_cast<size_t>(length) * sizeof(wchar_t));
      } else {
        length = 0;
      }
    }
    std::free(units);
  }
  std::free(terminated);
  return length;
}

int32_t WideToUtf8(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity) {
  if (count <= 0 || NoRoom(out, capacity)) {
    return 0;
  }
  return WideCharToMultiByte(CP_UTF8, 0, Wide(text), count, Narrow(out),
                             out != nullptr ? capacity : 0, nullptr, nullptr);
}

} // namespace vornelix::platform

namespace vornelix::platform {

bool AnsiCodePageIs936() {
  return GetACP() == kGbk;
}

size_t AnsiCharacterSize(const uint8_t *bytes, size_t available) {
  const uint8_t byte = bytes[0];
  // No code page the system offers as an ANSI one has a lead byte below
  // 0x80, so ASCII costs no call.
  if (byte < 0x80) {
    return 1;
  }
  if (IsDBCSLeadByte(byte)) {
    return available >= 2 ? 2 : 1;
  }
  // Under UTF-8 no byte is a lead byte to IsDBCSLeadByte.
  return GetACP() == CP_UTF8 ? Utf8CharacterSize(bytes, available) : 1;
}

} // namespace vornelix::platform
