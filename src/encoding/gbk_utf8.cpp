#include "encoding/gbk_utf8.h"

#include "encoding/codepage.h"

namespace vornelix::encoding {

// A script string carries bytes through its code page 936 form, so both
// directions are that form re-encoded through the ANSI code page: the
// names hold on a machine whose ANSI code page is 936.

WideString GbkToUtf8(const WideString &text) {
  return GbkToWide(AnsiToUtf8(WideToGbk(text)));
}

WideString Utf8ToGbk(const WideString &carrier) {
  return GbkToWide(Utf8ToAnsi(WideToGbk(carrier)));
}

} // namespace vornelix::encoding
