#include <cstdio>

#include "platform/platform.h"

namespace vornelix::platform {

void CopyBounded(char16_t *destination, const char16_t *source, int32_t bound) {
  int32_t copied = 0;
  while (copied < bound - 1 && source[copied] != 0) {
    destination[copied] = source[copied];
    ++copied;
  }
  destination[copied] = 0;
}

int32_t FormatDecimal(char16_t (&out)[kDecimalBufferUnits], int32_t value) {
  char digits[kDecimalBufferUnits];
  int length = std::snprintf(digits, sizeof digits, "%d", value);
  for (int i = 0; i <= length; ++i) {
    out[i] = static_cast<char16_t>(digits[i]);
  }
  return length;
}

} // namespace vornelix::platform
