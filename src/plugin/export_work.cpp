#include "plugin/export_work.h"

#include "crypto/ecb.h"
#include "encoding/codepage.h"
#include "encoding/url_encode.h"

namespace vornelix::plugin {
namespace {

using Transform = Result<ByteString> (*)(const ByteString &,
                                         const ByteString &);

// Every failure below is the documented "": each routine's value is empty
// when it refuses, and the reason is the command-line tool's to tell. The
// key's and the text's bytes are strings, which clear themselves.
WideString RunWithKey(const WideString &data, const WideString &key,
                      Transform transform) {
  const Result<ByteString> data_bytes = encoding::WideToGbk(data);
  const Result<ByteString> key_bytes = encoding::WideToGbk(key);
  // A key or a data that has no bytes for a reason (no code page 936 form,
  // no memory) is refused like a key that is too long. Taken as no key, the
  // key would pass the data through in the clear; taken as the empty text,
  // the data would be lost under a cipher text that looks real.
  if (!data_bytes.ok() || !key_bytes.ok()) {
    return WideString();
  }
  // An empty or missing key: the data goes back as it came, after its trip
  // through the code page, untouched by the cipher.
  if (key_bytes.value.empty()) {
    return encoding::GbkToWide(data_bytes.value).value;
  }
  return encoding::GbkToWide(transform(data_bytes.value, key_bytes.value).value)
      .value;
}

} // namespace

// Both directions are the code page 936 form re-encoded through the ANSI
// code page: the export names hold on a machine whose ANSI code page is
// 936. The last step stands in a statement of its own so that the first
// one's bytes are released before it, rather than at the end of one long
// expression.

WideString Utf8CarrierOf(const WideString &text) {
  const ByteString utf8 = encoding::AnsiToUtf8(encoding::WideToGbk(text).value);
  return encoding::GbkToWide(utf8).value;
}

WideString TextOfUtf8Carrier(const WideString &carrier) {
  const ByteString ansi =
      encoding::Utf8ToAnsi(encoding::WideToGbk(carrier).value);
  return encoding::GbkToWide(ansi).value;
}

WideString PercentEncodeText(const WideString &text) {
  // The code page 936 bytes go before the widening, which holds the largest
  // buffers of the call.
  const ByteString encoded =
      encoding::UrlEncodeBytes(encoding::WideToGbk(text).value);
  return encoding::GbkToWide(encoded).value;
}

WideString EncryptText(const WideString &text, const WideString &key) {
  return RunWithKey(text, key, crypto::EncryptEcbBase64);
}

WideString DecryptText(const WideString &base64, const WideString &key) {
  return RunWithKey(base64, key, crypto::DecryptEcbBase64);
}

} // namespace vornelix::plugin
