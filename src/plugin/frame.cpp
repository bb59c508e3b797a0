#include "plugin/frame.h"
#include "plugin/frame_impl.h"

#include <cstring>

#include "common/wipe.h"
#include "platform/platform.h"
#include "plugin/export_table.h"
#include "plugin/stay_loaded.h"

namespace vornelix::plugin {
namespace {

// Our nodes are as long as the installer's, 2 * string size + 2 links on
// either target.
static_assert(sizeof(StackNode) == 2 * sizeof(StackNode *),
              "a node's header is two links long");

// Units of either width, compared as their values.
bool IsOctalDigit(uint32_t unit) {
  return unit >= u'0' && unit <= u'7';
}
bool IsDecimalDigit(uint32_t unit) {
  return unit >= u'0' && unit <= u'9';
}

int32_t HexDigitValue(uint32_t unit) {
  if (IsDecimalDigit(unit)) {
    return static_cast<int32_t>(unit - u'0');
  }
  if (unit >= u'a' && unit <= u'f') {
    return static_cast<int32_t>(unit - u'a') + 10;
  }
  if (unit >= u'A' && unit <= u'F') {
    return static_cast<int32_t>(unit - u'A') + 10;
  }
  return -1;
}

// Wrapping arithmetic is the documented behaviour, so it is done unsigned
// where overflow is defined.
uint32_t Accumulate(uint32_t value, uint32_t base, uint32_t digit) {
  return value * base + digit;
}

int32_t ToSigned(uint32_t value) {
  int32_t result;
  std::memcpy(&result, &value, sizeof result);
  return result;
}

} // namespace

template <typename Unit> int32_t ParseNumber(const Unit *text) {
  uint32_t value = 0;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (const Unit *unit = text + 2; HexDigitValue(*unit) >= 0; ++unit) {
      value =
          Accumulate(value, 16, static_cast<uint32_t>(HexDigitValue(*unit)));
    }
    return ToSigned(value);
  }
  if (text[0] == u'0' && IsOctalDigit(text[1])) {
    for (const Unit *unit = text + 1; IsOctalDigit(*unit); ++unit) {
      value = Accumulate(value, 8, static_cast<uint32_t>(*unit - u'0'));
    }
    return ToSigned(value);
  }
  bool negative = text[0] == u'-';
  for (const Unit *unit = negative ? text + 1 : text; IsDecimalDigit(*unit);
       ++unit) {
    value = Accumulate(value, 10, static_cast<uint32_t>(*unit - u'0'));
  }
  return ToSigned(negative ? 0U - value : value);
}

template int32_t ParseNumber(const char16_t *text);
template int32_t ParseNumber(const uint8_t *text);

template class BasicFrame<UnicodeStrings>;

} // namespace vornelix::plugin
