#include "plugin/frame.h"

#include <cstring>

#include "platform/platform.h"
#include "plugin/stay_loaded.h"

namespace vornelix::plugin {
namespace {

int32_t g_string_size = 0;
StackNode **g_stack_top = nullptr;

// The largest string size whose work buffer's byte count fits a signed
// 32-bit value; anything above counts as a request that fails.
constexpr int32_t kMaxStringSize = 0x3FFFFFFF;

bool IsOctalDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'7';
}
bool IsDecimalDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

int32_t HexDigitValue(char16_t unit) {
  if (IsDecimalDigit(unit)) {
    return unit - u'0';
  }
  if (unit >= u'a' && unit <= u'f') {
    return unit - u'a' + 10;
  }
  if (unit >= u'A' && unit <= u'F') {
    return unit - u'A' + 10;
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

int32_t RecordedStringSize() {
  return g_string_size;
}
StackNode **RecordedStackTop() {
  return g_stack_top;
}

void PopString(char16_t *buffer, int32_t max_length) {
  if (g_stack_top == nullptr || *g_stack_top == nullptr) {
    return;
  }
  StackNode *top = *g_stack_top;
  int32_t bound = max_length != 0 ? max_length : g_string_size;
  if (bound >= 1) {
    platform::CopyBounded(buffer, top->text, bound);
  }
  *g_stack_top = top->next;
  platform::FreeNode(top);
}

int32_t PopNumber() {
  if (g_stack_top == nullptr || *g_stack_top == nullptr) {
    return 0;
  }
  char16_t number[kNumberBufferUnits] = {};
  PopString(number, kNumberBufferUnits);
  return ParseNumber(number);
}

int32_t ParseNumber(const char16_t *text) {
  uint32_t value = 0;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (const char16_t *unit = text + 2; HexDigitValue(*unit) >= 0; ++unit) {
      value =
          Accumulate(value, 16, static_cast<uint32_t>(HexDigitValue(*unit)));
    }
    return ToSigned(value);
  }
  if (text[0] == u'0' && IsOctalDigit(text[1])) {
    for (const char16_t *unit = text + 1; IsOctalDigit(*unit); ++unit) {
      value = Accumulate(value, 8, static_cast<uint32_t>(*unit - u'0'));
    }
    return ToSigned(value);
  }
  bool negative = text[0] == u'-';
  for (const char16_t *unit = negative ? text + 1 : text; IsDecimalDigit(*unit);
       ++unit) {
    value = Accumulate(value, 10, static_cast<uint32_t>(*unit - u'0'));
  }
  return ToSigned(negative ? 0U - value : value);
}

void PushString(const char16_t *text) {
  if (g_stack_top == nullptr || g_string_size < 1) {
    return;
  }
  // The installer sizes its nodes the same way: the text's units plus room
  // for the link and a little slack.
  size_t bytes = static_cast<size_t>(g_string_size) * sizeof(char16_t) +
                 2 * sizeof(StackNode *);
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
  platform::FreeNode(work_);
}

WideString CallFrame::PopText() {
  std::memset(work_, 0, static_cast<size_t>(units_) * sizeof(char16_t));
  PopString(work_, units_);
  return WideString::FromBounded(work_, static_cast<size_t>(units_));
}

void CallFrame::PushNumber(int32_t value) {
  char16_t text[platform::kDecimalBufferUnits];
  platform::FormatDecimal(text, value);
  PushString(text);
}

} // namespace vornelix::plugin
