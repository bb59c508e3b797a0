// ParseNumber against a reference, and PopNumber through a stack.
//
// Input: UTF-16 units, two bytes each; a low byte of 0x80 or more picks
// from the characters that matter ("0" to "9", "x", "X", "a" to "f", "-",
// "+", blank) so that the fuzzer meets the number forms often.
//
// Invariants:
// - ParseNumber of the text equals the reference: "0x"/"0X" and hex digits,
//   "0" and octal digits, else an optional "-" and decimal digits, each
//   stopping at the first other unit, with 32-bit wrap-around (done here
//   with 64-bit arithmetic cut to 32 bits).
// - PopNumber of a node holding the text reads the first 127 units only,
//   pops exactly that node, and reads 0 from an empty stack.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/basic_string.h"
#include "fuzz_input.h"
#include "platform/platform.h"
#include "plugin/frame.h"

namespace {

using vornelix::WideString;
using vornelix::fuzz::Units;
using vornelix::plugin::StackNode;

int64_t DigitValue(char16_t unit, int64_t base) {
  int64_t value = 99;
  if (unit >= u'0' && unit <= u'9') {
    value = unit - u'0';
  } else if (unit >= u'a' && unit <= u'f') {
    value = unit - u'a' + 10;
  } else if (unit >= u'A' && unit <= u'F') {
    value = unit - u'A' + 10;
  }
  return value < base ? value : -1;
}

int32_t ReferenceParse(const WideString &text) {
  // The text is terminated, so text[1] is at worst its terminator.
  const char16_t *units = text.data();
  int64_t base = 10;
  size_t at = 0;
  bool negative = false;
  if (units[0] == u'0' && (units[1] == u'x' || units[1] == u'X')) {
    base = 16;
    at = 2;
  } else if (units[0] == u'0' && DigitValue(units[1], 8) >= 0) {
    base = 8;
    at = 1;
  } else if (units[0] == u'-') {
    negative = true;
    at = 1;
  }
  uint64_t value = 0;
  for (; DigitValue(units[at], base) >= 0; ++at) {
    value = (value * static_cast<uint64_t>(base) +
             static_cast<uint64_t>(DigitValue(units[at], base))) &
            0xFFFFFFFFu;
  }
  if (negative) {
    value = (0x100000000u - value) & 0xFFFFFFFFu;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

WideString ReadText(vornelix::fuzz::FuzzInput &input) {
  static const char16_t kInteresting[] = u"0123456789xXabcdefABCDEF-+ 7";
  WideString text;
  while (input.remaining() >= 2) {
    const uint8_t low = input.Byte();
    const uint8_t high = input.Byte();
    const char16_t unit =
        low >= 0x80 ? kInteresting[high % (sizeof kInteresting / 2 - 1)]
                    : static_cast<char16_t>(low | high << 8);
    if (unit == 0) {
      break;
    }
    text.Append(unit);
  }
  return text;
}

// A node as the installer makes it, freed by whoever pops it.
constexpr int32_t kStringSize = 1024;

StackNode *NewNode(const char16_t *text) {
  auto *node = static_cast<StackNode *>(vornelix::platform::AllocateNode(
      vornelix::plugin::kNodeTextOffset + kStringSize * sizeof(char16_t)));
  VX_FUZZ_CHECK(node != nullptr, "no node");
  // Zero-filled, so the text's first string-size - 1 units stay terminated.
  const size_t length = WideString::LengthOf(text);
  std::memcpy(node->text, text,
              (length < kStringSize ? length : kStringSize - 1) *
                  sizeof(char16_t));
  return node;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vornelix::fuzz::FuzzInput input(data, size);
  const WideString text = ReadText(input);

  const int32_t parsed = vornelix::plugin::ParseNumber(text.data());
  const int32_t expected = ReferenceParse(text);
  VX_FUZZ_CHECK(parsed == expected, "text %s: %d, expected %d",
                Units(text).c_str(), parsed, expected);

  // Through a stack of our own nodes: only the first 127 units reach the
  // parser, one node goes, and an empty stack reads 0.
  StackNode *below = NewNode(u"5");
  StackNode *top = NewNode(text.data());
  top->next = below;
  StackNode *cell = top;
  vornelix::plugin::ExecutionFlags flags{};
  vornelix::plugin::ExtraParameters extra{&flags};
  {
    // The frame records the cell that PopNumber reads, as an export's does.
    vornelix::plugin::CallFrame frame(kStringSize, &cell, &extra);
    VX_FUZZ_CHECK(frame.ok(), "no work buffer");
    const WideString head(text.data(), text.size() < 127 ? text.size() : 127);
    const int32_t popped = frame.PopNumber();
    VX_FUZZ_CHECK(popped == ReferenceParse(head),
                  "text %s: popped %d, expected %d", Units(text).c_str(),
                  popped, ReferenceParse(head));
    VX_FUZZ_CHECK(cell == below, "PopNumber did not pop exactly one node");
    VX_FUZZ_CHECK(frame.PopNumber() == 5 && cell == nullptr, "second pop");
    VX_FUZZ_CHECK(frame.PopNumber() == 0 && cell == nullptr,
                  "pop from empty stack");
  }
  VX_FUZZ_CHECK(flags.exec_error == 0, "error flag raised");
  return 0;
}
