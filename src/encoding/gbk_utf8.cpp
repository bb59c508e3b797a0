#include "encoding/gbk_utf8.h"

#include "encoding/codepage.h"

namespace vornelix::encoding {

// A script string carries bytes through its code page 936 form, so both
// directions are that form re-encoded through the ANSI code page: the
// names hold on a machine whose ANSI code page is 936. The last step stands
// in a statement of its own so that the first one's bytes are released
// before it, rather than at the end of one long expression.

WideString GbkToUtf8(const WideString &text) {
  const ByteString utf8 = AnsiToUtf8(WideToGbk(text).value);
  return GbkToWide(utf8).value;
}

WideString Utf8ToGbk(const WideString &carrier) {
  const ByteString ansi = Utf8ToAnsi(WideToGbk(carrier).value);
  return GbkToWide(ansi).value;
}

} // namespace vornelix::encoding
