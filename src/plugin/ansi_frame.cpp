#include "plugin/ansi_frame.h"

#include "platform/platform.h"
#include "plugin/frame_impl.h"

namespace vornelix::plugin {

size_t AnsiCutLength(const uint8_t *text, size_t available, size_t limit) {
  if (available <= limit) {
    return available;
  }
  size_t i = 0;
  while (i < limit) {
    const size_t step = platform::AnsiCharacterSize(text + i, available - i);
    if (i + step > limit) {
      break;
    }
    i += step;
  }
  return i;
}

template class BasicFrame<AnsiStrings>;

} // namespace vornelix::plugin
