#include <cstdio>

#include "platform/platform.h"

namespace vornelix::platform {

int32_t FormatDecimal(char16_t (&out)[kDecimalBufferUnits], int32_t value) {
  char digits[kDecimalBufferUnits];
  int length = std::snprintf(digits, sizeof digits, "%d", value);
  for (int i = 0; i <= length; ++i) {
    out[i] = static_cast<char16_t>(digits[i]);
  }
  return length;
}

} // namespace vornelix::platform
