// The exports' work as a Unicode installer sees it: each text crosses into
// code page 936 bytes and the result back as the Unicode frame crosses
// them, and a text that has no code page 936 form gives "", as the export
// pushes it for a lost argument.
#pragma once

#include "common/basic_string.h"
#include "plugin/frame.h"

namespace vornelix::test {

inline WideString OnText(ByteString (*work)(const ByteString &),
                         const WideString &text) {
  bool lost = false;
  const ByteString gbk =
      plugin::UnicodeStrings::ToGbk(text.data(), text.size(), &lost);
  return lost ? WideString() : plugin::UnicodeStrings::FromGbk(work(gbk));
}

inline WideString OnText(ByteString (*work)(const ByteString &,
                                            const ByteString &),
                         const WideString &text, const WideString &key) {
  bool lost = false;
  const ByteString text_gbk =
      plugin::UnicodeStrings::ToGbk(text.data(), text.size(), &lost);
  const ByteString key_gbk =
      plugin::UnicodeStrings::ToGbk(key.data(), key.size(), &lost);
  return lost ? WideString()
              : plugin::UnicodeStrings::FromGbk(work(text_gbk, key_gbk));
}

} // namespace vornelix::test
