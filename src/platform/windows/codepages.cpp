// The code-page converters on Windows: the system's own functions and
// tables. Code page 936 is named directly rather than reached through the
// C run time's locale, which belongs to the whole installer process.
#include "platform/platform.h"

#include <windows.h>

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

int32_t WideToCp936(const char16_t *text, int32_t count, uint8_t *out,
                    int32_t capacity) {
  if (count <= 0) {
    return 0;
  }
  if (NoRoom(out, capacity)) {
    return -1;
  }
  // Flags 0 allows the best-fit substitutions; the used-default flag is
  // what tells a character the code page cannot hold, since with it the
  // call still succeeds.
  BOOL used_default = FALSE;
  int written = WideCharToMultiByte(kGbk, 0, Wide(text), count, Narrow(out),
                                    out != nullptr ? capacity : 0, nullptr,
                                    &used_default);
  return written > 0 && !used_default ? written : -1;
}

int32_t Cp936ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                    int32_t capacity) {
  if (count <= 0) {
    return 0;
  }
  if (NoRoom(out, capacity)) {
    return -1;
  }
  int written = MultiByteToWideChar(kGbk, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS,
                                    Narrow(bytes), count, Wide(out),
                                    out != nullptr ? capacity : 0);
  return written > 0 ? written : -1;
}

int32_t AnsiToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity) {
  if (count <= 0 || NoRoom(out, capacity)) {
    return 0;
  }
  return MultiByteToWideChar(CP_ACP, 0, Narrow(bytes), count, Wide(out),
                             out != nullptr ? capacity : 0);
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

bool IsAnsiLeadByte(uint8_t byte) {
  return IsDBCSLeadByte(byte) != FALSE;
}

} // namespace vornelix::platform
