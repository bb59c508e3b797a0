// The call frame every export runs: the installer's ABI, the per-call state
// and the operations on the installer's stack of strings.
//
// Stack protocol: the installer passes the address of its stack-top cell.
// The cell holds the top StackNode or null (empty stack); a null cell
// address means there is no stack at all, so nothing is popped or pushed.
// A node is a link followed by NUL-terminated UTF-16 text; nodes of our own
// are sizeof(StackNode) + string size units long, as the installer makes
// its own, zero-filled, from the installer's allocator, and every popped
// node is freed by us, the installer's included. What a call read (the
// text of each popped node, the work buffer) is cleared before it is
// freed, since an argument may be a key or a plaintext.
//
// Calls must not overlap: the string size and stack-top cell of the current
// call are recorded process-wide.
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

// Reads one number from the start of the NUL-terminated `text` (decimal
// with an optional "-", "0x" hexadecimal, "0" octal), wrapping on 32 bits.
// Anything else is 0. The units are UTF-16 (char16_t) or the bytes of an
// ANSI installer (uint8_t): digits, "-" and "x" are ASCII in every ANSI
// code page, and no other byte reads as one of them.
template <typename Unit> int32_t ParseNumber(const Unit *text);
extern template int32_t ParseNumber(const char16_t *text);
extern template int32_t ParseNumber(const uint8_t *text);

// One export's frame: records the call's state and owns its work buffer.
// The export bodies (plugin/export_bodies.h) use only the members below
// from ok() on, so another frame with the same members runs them too.
class CallFrame {
public:
  // The frame's own string type, in which the searches work.
  using NativeString = WideString;

  CallFrame(int32_t string_size, StackNode **stack_top, ExtraParameters *extra);
  ~CallFrame();
  CallFrame(const CallFrame &) = delete;
  CallFrame &operator=(const CallFrame &) = delete;

  // False when the work buffer could not be had: the error flag is raised,
  // and the export must neither pop nor push.
  bool ok() const { return work_ != nullptr; }

  // Pops a string argument through the zeroed work buffer, cut to string
  // size - 1 units; a missing one is the empty string, never the previous
  // argument. One whose copy cannot be allocated is empty too, and marks
  // the argument lost.
  WideString PopText();
  // The same string in the frame's own units: here they are UTF-16 already.
  NativeString PopNative() { return PopText(); }
  // Pops a number argument and parses its first 127 units; 0 when the stack
  // has nothing to pop.
  int32_t PopNumber();

  // Pushes a copy cut to string size - 1 units. Nothing happens with no
  // stack, or when the node cannot be allocated.
  void PushText(const WideString &text);
  void PushNative(const NativeString &text) { PushText(text); }
  // Pushes the decimal text of `value` ("-1" for the index not found).
  void PushNumber(int32_t value);

  // Whether an argument was lost because its copy could not be allocated:
  // the body then pushes its failure result rather than work on "".
  bool lost_argument() const { return lost_argument_; }

  // From here on the texts are secrets (a key, a plaintext): the nodes they
  // came in and the work buffer are cleared before they are freed.
  void KeepSecret() { secret_ = true; }

private:
  char16_t *work_ = nullptr;
  int32_t units_ = 0;
  size_t held_ = 0; // units of the last text popped into work_
  bool lost_argument_ = false;
  bool secret_ = false;
};

} // namespace vornelix::plugin
