#include "plugin/export_work.h"

#include "crypto/ecb.h"
#include "encoding/codepage.h"
#include "encoding/url_encode.h"
#include "encoding/url_encode_utf8.h"

namespace vornelix::plugin {
namespace {

using Transform = Result<ByteString> (*)(const ByteString &,
                                         const ByteString &);

// Every failure below is the documented "": each routine's value is empty
// when it refuses, and the reason is the command-line tool's to tell. The
// key's and the text's bytes are strings, which clear themselves.
ByteString RunWithKey(const ByteString &data, const ByteString &key,
                      Transform transform) {
  // An empty or missing key: the data goes back as it came, untouched by
  // the cipher.
  if (key.empty()) {
    return data;
  }
  return static_cast<ByteString &&>(transform(data, key).value);
}

} // namespace

// Both directions re-encode through the ANSI code page: the export names
// hold on a machine whose ANSI code page is 936.

ByteString GbkToUtf8Work(const ByteString &gbk) {
  return encoding::AnsiToUtf8(gbk);
}

ByteString Utf8ToGbkWork(const ByteString &carrier) {
  return encoding::Utf8ToAnsi(carrier);
}

ByteString UrlEncodeWork(const ByteString &gbk) {
  return encoding::UrlEncodeBytes(gbk);
}

ByteString UrlEncodeUtf8Work(const WideString &text) {
  return encoding::UrlEncodeUtf8(text.data(), text.size());
}

ByteString UrlEncodeUtf8Work(const ByteString &ansi) {
  const Result<WideString> text = encoding::AnsiToText(ansi);
  return text.ok() ? UrlEncodeUtf8Work(text.value) : ByteString();
}

ByteString EncryptWork(const ByteString &text, const ByteString &key) {
  return RunWithKey(text, key, crypto::EncryptEcbBase64);
}

ByteString DecryptWork(const ByteString &base64, const ByteString &key) {
  return RunWithKey(base64, key, crypto::DecryptEcbBase64);
}

} // namespace vornelix::plugin
