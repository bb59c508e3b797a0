#include <windows.h>

#include "platform/platform.h"

namespace vornelix::platform {
namespace {
// wchar_t is 16 bits on Windows, so the two types share a representation.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
LPWSTR AsWide(char16_t *text) {
  return reinterpret_cast<LPWSTR>(text);
}
} // namespace

int32_t FormatDecimal(char16_t (&out)[kDecimalBufferUnits], int32_t value) {
  return wsprintfW(AsWide(out), L"%d", static_cast<int>(value));
}

} // namespace vornelix::platform
