// The call frame of the ANSI plug-in, for installers built without Unicode:
// the frame of plugin/frame.h over the machine's ANSI code page. Every
// string on their stack is a NUL-terminated string of bytes in that code
// page, and the string size counts bytes; a node is a link followed by
// `string size` bytes of text. The five arguments, the error flag, the
// rules for missing arguments and for secrets are those of the Unicode
// frame.
//
// Every string popped or pushed is cut to string size - 1 bytes, and
// shorter where the cut would split a character of the ANSI code page (a
// two-byte character of a double-byte code page, a sequence of up to four
// bytes under UTF-8): the character goes whole. Texts cross into the
// exports as code page 936 bytes, read strictly: bytes that are not text
// of the code page (a stray lead byte, an undefined code, invalid UTF-8),
// or text that code page 936 cannot hold, read as "" and mark the argument
// lost, so that the text exports give "" and a key of such bytes is
// refused rather than read as no key. Results come back only when the code
// page can hold them exactly; a result it cannot hold, one that would need
// the default character or a best-fit substitute, is pushed as "". Under
// code page 936 the bytes cross as they are, only checked. The searches
// take the bytes themselves (NativeString).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "encoding/codepage.h"
#include "plugin/frame.h"

namespace vornelix::plugin {

using AnsiStackNode = BasicStackNode<char>;

constexpr size_t kAnsiNodeTextOffset = offsetof(AnsiStackNode, text);

// How many of the `available` bytes of `text` (which holds no NUL among
// them) fit in `limit` bytes without splitting a character of the ANSI
// code page (platform::AnsiCharacterSize, stepping from the first byte):
// at most `limit`, less where a character runs past it.
size_t AnsiCutLength(const uint8_t *text, size_t available, size_t limit);

// The ANSI plug-in's strings: bytes of the ANSI code page, cut by its
// characters, crossing through encoding::AnsiToGbk and GbkToAnsi.
struct AnsiStrings {
  using Unit = uint8_t;
  using NodeUnit = char;
  // One byte past the cut tells whether it would split a character.
  static constexpr size_t kLookAhead = 1;
  // A node holds string-size bytes, so a number is read from no more.
  static constexpr bool kNumberWithinStringSize = true;
  static size_t CutLength(const Unit *text, size_t available, size_t limit) {
    return AnsiCutLength(text, available, limit);
  }
  // Bytes that are not text are no empty text: a key of them must not pass
  // the data through as no key would.
  static ByteString ToGbk(const Unit *bytes, size_t count, bool *lost) {
    return CrossedOrLost(encoding::AnsiToGbk(bytes, count), lost);
  }
  static ByteString FromGbk(const ByteString &gbk) {
    return static_cast<ByteString &&>(encoding::GbkToAnsi(gbk).value);
  }
};

using AnsiFrame = BasicFrame<AnsiStrings>;
extern template class BasicFrame<AnsiStrings>;

} // namespace vornelix::plugin
