#include "plugin/frame.h"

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

int32_t g_string_size = 0;
StackNode **g_stack_top = nullptr;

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

// Copies the top string into `buffer` (at most bound - 1 units, always
// terminated; the bound is `max_length`, or the string size when 0) and
// frees its node, clearing what it held of a secret (`wipe`) first. With no
// stack or an empty stack the buffer is untouched.
void PopString(char16_t *buffer, int32_t max_length, bool wipe) {
  if (g_stack_top == nullptr || *g_stack_top == nullptr) {
    return;
  }
  StackNode *top = *g_stack_top;
  int32_t bound = max_length != 0 ? max_length : g_string_size;
  if (bound >= 1) {
    platform::CopyBounded(buffer, top->text, bound);
    if (wipe) {
      // The units the copy read; the node holds at least these.
      Wipe(top->text, WideString::LengthOf(buffer) * sizeof(char16_t));
    }
  }
  *g_stack_top = top->next;
  platform::FreeNode(top);
}

void PushString(const char16_t *text) {
  if (g_stack_top == nullptr || g_string_size < 1) {
    return;
  }
  // The node as the installer makes its own: the declared node, whose one
  // unit and padding give the terminator room, then the string's units.
  const size_t bytes =
      sizeof(StackNode) + static_cast<size_t>(g_string_size) * sizeof(char16_t);
  auto *node = static_cast<StackNode *>(platform::AllocateNode(bytes));
  if (node == nullptr) {
    // Nothing to report through: the installer's error flag means only a
    // missing work buffer, so the result is dropped and the call returns.
    return;
  }
  platform::CopyBounded(node->text, text, g_string_size);
  node->next = *g_stack_top;
  *g_stack_top = node;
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

CallFrame::CallFrame(int32_t string_size, StackNode **stack_top,
                     ExtraParameters *extra) {
  g_string_size = string_size;
  g_stack_top = stack_top;
  StayLoaded(extra);
  // A size of 0 leaves no room even for a terminator; it fails like a buffer
  // that cannot be had rather than risk writing a byte the installer did
  // not give us.
  if (string_size >= 1 && string_size <= kMaxStringSize) {
    work_ = static_cast<char16_t *>(platform::AllocateNode(
        static_cast<size_t>(string_size) * sizeof(char16_t)));
  }
  if (work_ == nullptr) {
    if (extra != nullptr && extra->exec_flags != nullptr) {
      extra->exec_flags->exec_error = 1;
    }
    return;
  }
  units_ = string_size;
}

CallFrame::~CallFrame() {
  if (secret_) {
    // Each pop zeroes the buffer first, so only the last text is left in it.
    Wipe(work_, held_ * sizeof(char16_t));
  }
  platform::FreeNode(work_);
}

WideString CallFrame::PopText() {
  std::memset(work_, 0, static_cast<size_t>(units_) * sizeof(char16_t));
  PopString(work_, units_, secret_);
  // PopString leaves the buffer terminated within its units.
  held_ = WideString::LengthOf(work_);
  WideString text(work_, held_);
  if (text.empty() && work_[0] != 0) {
    lost_argument_ = true;
  }
  return text;
}

int32_t CallFrame::PopNumber() {
  if (g_stack_top == nullptr || *g_stack_top == nullptr) {
    return 0;
  }
  char16_t number[kNumberBufferUnits] = {};
  PopString(number, kNumberBufferUnits, false);
  return ParseNumber(number);
}

void CallFrame::PushText(const WideString &text) {
  PushString(text.data());
}

void CallFrame::PushNumber(int32_t value) {
  char16_t text[platform::kDecimalBufferUnits];
  platform::FormatDecimal(text, value);
  PushString(text);
}

} // namespace vornelix::plugin
