// The call frame of the ANSI plug-in, for installers built without Unicode:
// every string on their stack is a NUL-terminated string of bytes in the
// machine's ANSI code page, and the string size counts bytes. The five
// arguments, the error flag and the rules for missing arguments are those
// of the Unicode frame (plugin/frame.h).
//
// A node is a link followed by `string size` bytes of text; nodes of our
// own are sizeof(AnsiStackNode) + string size bytes, zero-filled, from the
// installer's allocator, and every popped node is freed by us, what was
// read of it cleared first, as is the work buffer.
//
// Every string popped or pushed is cut to string size - 1 bytes, and
// shorter where the cut would split a character of the ANSI code page (a
// two-byte character of a double-byte code page, a sequence of up to four
// bytes under UTF-8): the character goes whole. Texts cross into the
// exports as UTF-16, read strictly: bytes that are not text of the code
// page (a stray lead byte, an undefined code, invalid UTF-8) read as "" and
// mark the argument lost, so that the text exports give "" and a key of
// such bytes is refused rather than read as no key. Results come back only
// when the code page can hold them exactly; a result it cannot hold, one
// that would need the default character or a best-fit substitute, is
// pushed as "". The searches take the bytes themselves (NativeString).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "plugin/frame.h"

namespace vornelix::plugin {

struct AnsiStackNode {
  AnsiStackNode *next;
  char text[1]; // really string-size bytes; the installer sizes it
};

constexpr size_t kAnsiNodeTextOffset = offsetof(AnsiStackNode, text);

// How many of the `available` bytes of `text` (which holds no NUL among
// them) fit in `limit` bytes without splitting a character of the ANSI
// code page (platform::AnsiCharacterSize, stepping from the first byte):
// at most `limit`, less where a character runs past it.
size_t AnsiCutLength(const uint8_t *text, size_t available, size_t limit);

class AnsiFrame {
public:
  using NativeString = ByteString;

  AnsiFrame(int32_t string_size, AnsiStackNode **stack_top,
            ExtraParameters *extra);
  ~AnsiFrame();
  AnsiFrame(const AnsiFrame &) = delete;
  AnsiFrame &operator=(const AnsiFrame &) = delete;

  // False when the work buffer could not be had: the error flag is raised,
  // and the export must neither pop nor push.
  bool ok() const { return work_ != nullptr; }

  // The top string read as text of the ANSI code page ("" when missing).
  // Bytes that are not text there, or a reading that runs out of memory,
  // give "" and mark the argument lost.
  WideString PopText();
  // The top string's bytes ("" when missing).
  ByteString PopNative();
  // The top string's first 127 bytes as a number; 0 when missing.
  int32_t PopNumber();
  // The text in the ANSI code page, or "" where the code page cannot hold
  // it exactly.
  void PushText(const WideString &text);
  void PushNative(const ByteString &bytes);
  void PushNumber(int32_t value);

  // As CallFrame::lost_argument: an argument's copy or reading could not
  // be allocated, or its bytes are not text of the ANSI code page.
  bool lost_argument() const { return lost_argument_; }

  // As CallFrame::KeepSecret: the nodes and the buffers that held a secret
  // are cleared before they are freed.
  void KeepSecret() { secret_ = true; }

private:
  // Pops into the zeroed work buffer, at most bound - 1 bytes.
  ByteString PopBounded(int32_t bound);
  void PushBytes(const uint8_t *bytes, size_t count);

  int32_t string_size_ = 0;
  AnsiStackNode **stack_top_ = nullptr;
  uint8_t *work_ = nullptr;
  size_t held_ = 0; // bytes of the last text popped into work_
  bool lost_argument_ = false;
  bool secret_ = false;
};

} // namespace vornelix::plugin
