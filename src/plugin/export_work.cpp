#include "plugin/export_work.h"

#include "crypto/ecb.h"
#include "encoding/codepage.h"
#include "encoding/url_encode.h"

namespace vornelix::plugin {
namespace {

using Transform = ByteString (*)(const ByteString &, const ByteString &);

WideString RunWithKey(const WideString &data, const WideString &key,
                      Transform transform) {
  const ByteString data_bytes = encoding::WideToGbk(data);
  const ByteString key_bytes = encoding::WideToGbk(key);
  if (key_bytes.empty()) {
    return encoding::GbkToWide(data_bytes);
  }
  return encoding::GbkToWide(transform(data_bytes, key_bytes));
}

} // namespace

// Both directions are the code page 936 form re-encoded through the ANSI
// code page: the export names hold on a machine whose ANSI code page is
// 936. The last step stands in a statement of its own so that the first
// one's bytes are released before it, rather than at the end of one long
// expression.

WideString Utf8CarrierOf(const WideString &text) {
  const ByteString utf8 = encoding::AnsiToUtf8(encoding::WideToGbk(text));
  return encoding::GbkToWide(utf8);
}

WideString TextOfUtf8Carrier(const WideString &carrier) {
  const ByteString ansi = encoding::Utf8ToAnsi(encoding::WideToGbk(carrier));
  return encoding::GbkToWide(ansi);
}

WideString PercentEncodeText(const WideString &text) {
  // The code page 936 bytes go before the widening, which holds the largest
  // buffers of the call.
  const ByteString encoded =
      encoding::UrlEncodeBytes(encoding::WideToGbk(text));
  return encoding::GbkToWide(encoded);
}

WideString EncryptText(const WideString &text, const WideString &key) {
  return RunWithKey(text, key, crypto::EncryptEcbBase64);
}

WideString DecryptText(const WideString &base64, const WideString &key) {
  return RunWithKey(base64, key, crypto::DecryptEcbBase64);
}

} // namespace vornelix::plugin
