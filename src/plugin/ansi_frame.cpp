#include "plugin/ansi_frame.h"

#include <cstring>

#include "common/heap.h"
#include "common/wipe.h"
#include "platform/platform.h"
#include "plugin/export_table.h"
#include "plugin/stay_loaded.h"

namespace vornelix::plugin {
namespace {

// Bytes before the first NUL of `text`, reading at most `cap` of them.
size_t BoundedLength(const char *text, size_t cap) {
  const void *nul = std::memchr(text, 0, cap);
  return nul != nullptr
             ? static_cast<size_t>(static_cast<const char *>(nul) - text)
             : cap;
}

// The two conversions of the ANSI code page, through a scratch buffer of
// the measured size, cleared before release as it held the text. Bytes
// are read strictly, so that bytes that are not text are refused rather
// than read with the system's replacements (which would swallow the byte
// after a stray lead byte); "" for an empty input or when memory runs out.
Result<WideString> AnsiToText(const ByteString &bytes) {
  const int32_t count = static_cast<int32_t>(bytes.size());
  const Result<int32_t> needed =
      platform::AnsiToWideStrict(bytes.data(), count, nullptr, 0);
  if (!needed.ok()) {
    return Refusal<WideString>(needed.error, needed.position);
  }
  Result<WideString> text;
  if (needed.value == 0) {
    return text;
  }
  const size_t scratch = static_cast<size_t>(needed.value) * sizeof(char16_t);
  auto *units = static_cast<char16_t *>(heap::Allocate(scratch));
  if (units == nullptr) {
    return Refusal<WideString>(Error::kOutOfMemory);
  }
  const Result<int32_t> written =
      platform::AnsiToWideStrict(bytes.data(), count, units, needed.value);
  if (!written.ok()) {
    text = Refusal<WideString>(written.error, written.position);
  } else if (!text.value.Append(units, static_cast<size_t>(written.value))) {
    text = Refusal<WideString>(Error::kOutOfMemory);
  }
  heap::WipeAndRelease(units, scratch);
  return text;
}

ByteString TextToAnsi(const WideString &text) {
  const int32_t count = static_cast<int32_t>(text.size());
  const int32_t needed = platform::WideToAnsi(text.data(), count, nullptr, 0);
  ByteString bytes;
  if (needed <= 0) {
    return bytes;
  }
  const size_t scratch = static_cast<size_t>(needed);
  auto *buffer = static_cast<uint8_t *>(heap::Allocate(scratch));
  if (buffer != nullptr) {
    const int32_t written =
        platform::WideToAnsi(text.data(), count, buffer, needed);
    if (written > 0) {
      bytes.Append(buffer, static_cast<size_t>(written));
    }
    heap::WipeAndRelease(buffer, scratch);
  }
  return bytes;
}

} // namespace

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

AnsiFrame::AnsiFrame(int32_t string_size, AnsiStackNode **stack_top,
                     ExtraParameters *extra)
    : string_size_(string_size), stack_top_(stack_top) {
  StayLoaded(extra);
  // The Unicode frame's limit, so that both plug-ins take the same string
  // sizes (the byte count would allow more here).
  if (string_size >= 1 && string_size <= kMaxStringSize) {
    work_ = static_cast<uint8_t *>(
        platform::AllocateNode(static_cast<size_t>(string_size)));
  }
  if (work_ == nullptr && extra != nullptr && extra->exec_flags != nullptr) {
    extra->exec_flags->exec_error = 1;
  }
}

AnsiFrame::~AnsiFrame() {
  if (secret_) {
    // Each pop zeroes the buffer first, so only the last text is left in it.
    Wipe(work_, held_);
  }
  platform::FreeNode(work_);
}

ByteString AnsiFrame::PopBounded(int32_t bound) {
  std::memset(work_, 0, static_cast<size_t>(string_size_));
  if (stack_top_ == nullptr || *stack_top_ == nullptr) {
    return ByteString();
  }
  AnsiStackNode *top = *stack_top_;
  // One byte past the bound is looked at, to tell a character that the cut
  // would split (whether that byte continues it); it is still inside the
  // node's bound bytes.
  const size_t limit = static_cast<size_t>(bound) - 1;
  const size_t available = BoundedLength(top->text, limit + 1);
  const size_t kept = AnsiCutLength(
      reinterpret_cast<const uint8_t *>(top->text), available, limit);
  std::memcpy(work_, top->text, kept);
  held_ = kept;
  if (secret_) {
    // The bytes the length scan read; the node holds at least these.
    Wipe(top->text, available);
  }
  *stack_top_ = top->next;
  platform::FreeNode(top);
  ByteString bytes(work_, kept);
  if (bytes.empty() && kept != 0) {
    lost_argument_ = true;
  }
  return bytes;
}

ByteString AnsiFrame::PopNative() {
  return PopBounded(string_size_);
}

WideString AnsiFrame::PopText() {
  const ByteString bytes = PopNative();
  Result<WideString> text = AnsiToText(bytes);
  // Bytes that are not text are no empty text: a key of them must not pass
  // the data through as no key would.
  if (!text.ok()) {
    lost_argument_ = true;
  }
  return static_cast<WideString &&>(text.value);
}

int32_t AnsiFrame::PopNumber() {
  if (stack_top_ == nullptr || *stack_top_ == nullptr) {
    return 0;
  }
  const ByteString bytes = PopBounded(
      string_size_ < kNumberBufferUnits ? string_size_ : kNumberBufferUnits);
  // The string keeps a terminator after its bytes.
  return ParseNumber(bytes.data());
}

void AnsiFrame::PushNative(const ByteString &bytes) {
  PushBytes(bytes.data(), bytes.size());
}

void AnsiFrame::PushBytes(const uint8_t *bytes, size_t count) {
  if (stack_top_ == nullptr) {
    return;
  }
  auto *node = static_cast<AnsiStackNode *>(platform::AllocateNode(
      sizeof(AnsiStackNode) + static_cast<size_t>(string_size_)));
  if (node == nullptr) {
    // As in the Unicode frame: the error flag means only a missing work
    // buffer, so the result is dropped and the call returns.
    return;
  }
  const size_t length =
      BoundedLength(reinterpret_cast<const char *>(bytes), count);
  const size_t kept =
      AnsiCutLength(bytes, length, static_cast<size_t>(string_size_) - 1);
  std::memcpy(node->text, bytes, kept);
  node->next = *stack_top_;
  *stack_top_ = node;
}

void AnsiFrame::PushText(const WideString &text) {
  const ByteString bytes = TextToAnsi(text);
  // The system marks the default character but not a best-fit substitute,
  // so exactness is judged by the way back: the bytes must read as the
  // very text.
  PushNative(AnsiToText(bytes).value == text ? bytes : ByteString());
}

void AnsiFrame::PushNumber(int32_t value) {
  char16_t text[platform::kDecimalBufferUnits];
  const int32_t length = platform::FormatDecimal(text, value);
  // Digits and "-" are ASCII in every ANSI code page. On the stack, so that
  // a number is never lost to memory.
  uint8_t bytes[platform::kDecimalBufferUnits];
  for (int32_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>(text[i]);
  }
  PushBytes(bytes, static_cast<size_t>(length));
}

} // namespace vornelix::plugin
