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
#include "encoding/codepage.h"

namespace vornelix::plugin {

// One entry of the installer's stack: a link, then string-size units of
// NUL-terminated text (char16_t in a Unicode installer, char in an ANSI one).
template <typename Unit> struct BasicStackNode {
  BasicStackNode *next;
  Unit text[1]; // really string-size units; the installer sizes it
};
using StackNode = BasicStackNode<char16_t>;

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

// The installer's calling convention: the caller pops the five arguments.
#if defined(_WIN32)
#define VORNELIX_CDECL __cdecl
#else
#define VORNELIX_CDECL
#endif

// The five arguments of every export over the unit of the installer's
// strings (char16_t, or char in an ANSI installer): parent window, string
// size, variables, stack-top cell, extra parameters. A type name cannot be
// parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VORNELIX_EXPORT_PARAMETERS(Unit)                                       \
  (void * /*parent*/, int32_t string_size, Unit * /*variables*/,               \
   vornelix::plugin::BasicStackNode<Unit> **stack_top,                         \
   vornelix::plugin::ExtraParameters *extra)
// NOLINTEND(bugprone-macro-parentheses)

template <typename Unit>
using ExportOf = void(VORNELIX_CDECL *) VORNELIX_EXPORT_PARAMETERS(Unit);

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

// One export's frame, once for both plug-ins: records the call's state,
// owns its work buffer, pops and pushes; its mechanics (the node layout,
// the cut, the error flag, missing arguments, running short of memory,
// keeping secrets) are the same whatever the unit of the strings. What
// differs is a small Policy:
//
//   using Unit = ...;       the unit of the strings (char16_t, or uint8_t
//                           for the bytes of an ANSI installer)
//   using NodeUnit = ...;   the same as the installer's node spells it
//   static constexpr size_t kLookAhead;
//                           units past the cut a pop looks at, to tell a
//                           character the cut would split
//   static constexpr bool kNumberWithinStringSize;
//                           whether a number is read from at most string
//                           size - 1 units, not from 127 whatever the size
//   static size_t CutLength(const Unit *text, size_t available, size_t limit);
//                           how many of `available` units (no NUL among
//                           them) a cut to `limit` keeps
//   static ByteString ToGbk(const Unit *units, size_t count, bool *lost);
//                           a popped string as code page 936 bytes; *lost
//                           when it cannot be read as text or has no code
//                           page 936 form
//   static BasicString<Unit> FromGbk(const ByteString &gbk);
//                           the result in the frame's own units, or ""
//
// The export bodies (plugin/export_bodies.h) use only the public members
// from ok() on. Calls must not overlap: the string size and stack-top cell
// of the current call are recorded process-wide, one pair per policy.
template <typename Policy> class BasicFrame {
public:
  using Unit = typename Policy::Unit;
  using Node = BasicStackNode<typename Policy::NodeUnit>;
  // The frame's own string type, in which the searches work.
  using NativeString = BasicString<Unit>;

  BasicFrame(int32_t string_size, Node **stack_top, ExtraParameters *extra);
  ~BasicFrame();
  BasicFrame(const BasicFrame &) = delete;
  BasicFrame &operator=(const BasicFrame &) = delete;

  // False when the work buffer could not be had: the error flag is raised,
  // and the export must neither pop nor push.
  bool ok() const { return work_ != nullptr; }

  // Pops a string argument through the zeroed work buffer, cut to string
  // size - 1 units without splitting a character of the policy's; a
  // missing one is the empty string, never the previous argument. One
  // whose copy cannot be allocated is empty too, and marks the argument
  // lost.
  NativeString PopNative();
  // The same read as code page 936 bytes; one that cannot be read as
  // text, or has no code page 936 form, is "" and marks the argument lost
  // too.
  ByteString PopGbk();
  // Pops a number argument and parses its first 127 units; 0 when the stack
  // has nothing to pop.
  int32_t PopNumber();

  // Pushes a copy cut like a pop. Nothing happens with no stack, or when
  // the node cannot be allocated.
  void PushNative(const NativeString &text) { Push(text.data(), text.size()); }
  // Code page 936 bytes in the frame's own units, or "" where the bytes
  // are not text or the units cannot hold them. The bytes are released
  // once converted, before the node is had.
  void PushGbk(ByteString &&gbk);
  // Pushes the decimal text of `value` ("-1" for the index not found).
  void PushNumber(int32_t value);

  // Whether an argument was lost: its copy could not be allocated, or it
  // cannot be read as text. The body then pushes its failure result
  // rather than work on "".
  bool lost_argument() const { return lost_argument_; }

  // From here on the texts are secrets (a key, a plaintext): the nodes they
  // came in and the work buffer are cleared before they are freed.
  void KeepSecret() { secret_ = true; }

private:
  // Moves the top string into `buffer` (zeroed, `bound` units), at most
  // bound - 1 units of it, and frees its node; gives the units kept.
  size_t PopInto(Unit *buffer, int32_t bound);
  // Pops the next string into the zeroed work buffer: its units kept, 0
  // when the stack has nothing to pop.
  size_t PopIntoWork();
  void Push(const Unit *units, size_t count);

  static inline int32_t string_size_ = 0;
  static inline Node **stack_top_ = nullptr;

  Unit *work_ = nullptr;
  size_t held_ = 0; // units of the last text popped into work_
  bool lost_argument_ = false;
  bool secret_ = false;
};

// A popped string's code page 936 bytes, or "" with the argument marked
// lost when the crossing failed, as each policy's ToGbk gives them.
inline ByteString CrossedOrLost(Result<ByteString> &&gbk, bool *lost) {
  if (!gbk.ok()) {
    *lost = true;
  }
  return static_cast<ByteString &&>(gbk.value);
}

// The Unicode plug-in's strings: UTF-16 as they are, cut by units as the
// installer's lstrcpyn cuts them (a surrogate pair may be split), crossing
// into code page 936 bytes and back; a text that has no code page 936
// form is lost.
struct UnicodeStrings {
  using Unit = char16_t;
  using NodeUnit = char16_t;
  static constexpr size_t kLookAhead = 0;
  static constexpr bool kNumberWithinStringSize = false;
  static size_t CutLength(const Unit * /*text*/, size_t available,
                          size_t limit) {
    return available < limit ? available : limit;
  }
  static ByteString ToGbk(const Unit *units, size_t count, bool *lost) {
    return CrossedOrLost(encoding::WideToGbk(units, count), lost);
  }
  static WideString FromGbk(const ByteString &gbk) {
    return static_cast<WideString &&>(encoding::GbkToWide(gbk).value);
  }
};

using CallFrame = BasicFrame<UnicodeStrings>;
extern template class BasicFrame<UnicodeStrings>;

} // namespace vornelix::plugin
