// The call frame every export runs: the installer's ABI, the per-call state
// and the operations on the installer's stack of strings.
//
// Stack protocol: the installer passes the address of its stack-top cell.
// The cell holds the top StackNode or null (empty stack); a null cell
// address means there is no stack at all, so nothing is popped or pushed.
// A node is a link followed by NUL-terminated UTF-16 text; nodes of our own
// are 2 * string size + the link's size, zero-filled, from the installer's
// allocator, and every popped node is freed by us, the installer's included.
//
// Calls must not overlap: the recorded state below is process-wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"

namespace vornelix::plugin {

struct StackNode {
  StackNode *next;
  char16_t text[1]; // really string-size units; the installer sizes it
};

// Byte offset of the text in a node: the link is pointer-sized.
constexpr size_t kNodeTextOffset = offsetof(StackNode, text);

// The installer's execution-flags record; only the error flag is ours to
// write, and only when the work buffer cannot be had.
struct ExecutionFlags {
  int32_t autoclose;
  int32_t all_user_var;
  int32_t exec_error;
};

struct ExtraParameters {
  ExecutionFlags *exec_flags;
};

// Units a number argument is read from, its terminator included.
constexpr int32_t kNumberBufferUnits = 128;

// The two recorded values of the current call.
int32_t RecordedStringSize();
StackNode **RecordedStackTop();

// Copies the top string into `buffer` (at most bound - 1 units, always
// terminated; the bound is `max_length`, or the string size when 0) and
// frees its node. With no stack or an empty stack the buffer is untouched.
void PopString(char16_t *buffer, int32_t max_length);
// Pops the top string and parses its first 127 units; 0 with nothing to pop.
int32_t PopNumber();
// Reads one number from the start of `text` (decimal with an optional "-",
// "0x" hexadecimal, "0" octal), wrapping on 32 bits. Anything else is 0.
int32_t ParseNumber(const char16_t *text);
// Pushes a copy of `text` cut to string size - 1 units. Nothing happens with
// no stack, or when the node cannot be allocated.
void PushString(const char16_t *text);

// One export's frame: records the call's state and owns its work buffer.
class CallFrame {
public:
  CallFrame(int32_t string_size, StackNode **stack_top, ExtraParameters *extra);
  ~CallFrame();
  CallFrame(const CallFrame &) = delete;
  CallFrame &operator=(const CallFrame &) = delete;

  // False when the work buffer could not be had: the error flag is raised,
  // and the export must neither pop nor push.
  bool ok() const { return work_ != nullptr; }

  // Pops a string argument through the zeroed work buffer; a missing one is
  // the empty string, never the previous argument.
  WideString PopText();
  int32_t PopNumber() { return plugin::PopNumber(); }
  void Push(const WideString &text) { PushString(text.data()); }
  void PushNumber(int32_t value);

private:
  char16_t *work_ = nullptr;
  int32_t units_ = 0;
};

} // namespace vornelix::plugin
