// The exports' work on code page 936 bytes, free of the call frame. Each
// frame turns a popped string into its code page 936 bytes once and the
// bytes of the result into its own units once (plugin/frame.h): a script
// string carries bytes through its code page 936 form, so the work itself
// never sees a UTF-16 text.
//
// None reports an error: whatever fails gives "", as the exports push it.
#pragma once

#include "common/basic_string.h"

namespace vornelix::plugin {

// GbkToUtf8: the UTF-8 bytes of the text, read through the ANSI code page
// (the export's name holds where that is 936), or "".
ByteString GbkToUtf8Work(const ByteString &gbk);
// Utf8ToGbk: the UTF-8 bytes a carrier holds, back in the ANSI code page,
// with the system's replacements for what it cannot hold; "" only when
// memory runs out.
ByteString Utf8ToGbkWork(const ByteString &carrier);

// UrlEncode: the bytes percent-encoded, or "".
ByteString UrlEncodeWork(const ByteString &gbk);

// UrlEncodeUtf8: the text's UTF-8 bytes percent-encoded (RFC 3986), or
// "" for an unpaired surrogate. The text is the frame's own: UTF-16, or an
// ANSI installer's bytes, read strictly as text of the ANSI code page ("" for
// bytes that are not), so that every character counts, not only those of
// code page 936.
ByteString UrlEncodeUtf8Work(const WideString &text);
ByteString UrlEncodeUtf8Work(const ByteString &ansi);

// AES_ECB_128_Encrypt and AES_ECB_128_Decrypt. The key limit of 16 counts
// code page 936 bytes (two per Chinese character). An empty (or missing)
// key gives the text back untouched by the cipher; a key of more than 16
// bytes gives "". A text or key that has no code page 936 form never gets
// here: the frame marks it lost, and the body refuses it.
ByteString EncryptWork(const ByteString &text, const ByteString &key);
ByteString DecryptWork(const ByteString &base64, const ByteString &key);

} // namespace vornelix::plugin
