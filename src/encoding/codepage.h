// Moves text between the installer's UTF-16 and the byte forms the encoding
// and cipher functions work on. Every input is read up to its first NUL, so
// no result ever holds a NUL; an empty input gives an empty result.
//
// The C run-time locale is never touched: the process-wide locale belongs to
// the installer and to every other plug-in in it.
#pragma once

#include "common/basic_string.h"
#include "common/result.h"

namespace vornelix::encoding {

// UTF-16 to code page 936, all or nothing. Errors (common/result.h):
// kNoGbkForm for a unit that has no form there (a lone surrogate, a
// character outside the code page; best-fit substitutes are taken),
// kTooLarge, kOutOfMemory. The value is then empty.
Result<ByteString> WideToGbk(const WideString &text);
// The same for `size` units at `text`, which need no terminator.
Result<ByteString> WideToGbk(const char16_t *text, size_t size);

// Code page 936 to UTF-16, all or nothing. Errors: kTruncatedCode,
// kInvalidTrail, kUndefinedCode (positions are byte offsets), kTooLarge,
// kOutOfMemory. The value is then empty.
Result<WideString> GbkToWide(const ByteString &bytes);

// The machine's ANSI code page (936 on the host build) to UTF-8 and back,
// with the system's replacements for what cannot be converted: these fail
// only when memory runs out (or the text is too large to count), and give
// an empty string then.
ByteString AnsiToUtf8(const ByteString &bytes);
ByteString Utf8ToAnsi(const ByteString &bytes);

// The strings of an installer built without Unicode, between the machine's
// ANSI code page and UTF-16, each way exactly or not at all: bytes that are
// not text of the code page are refused (kNotAnsiText), and so is a text
// the code page cannot hold as itself, with neither its default character
// nor a best-fit substitute (kNoAnsiForm); besides kTooLarge and
// kOutOfMemory. The value is then empty. The host build's ANSI code page is
// 936.
Result<WideString> AnsiToText(const ByteString &bytes);
Result<ByteString> TextToAnsi(const WideString &text);

// Whether the machine's ANSI code page is 936 itself (always so on the host
// build): TextToAnsi then gives code page 936 bytes, exactly, where
// WideToGbk takes best-fit substitutes.
bool AnsiIsGbk();

// The same strings as code page 936 bytes and back, as AnsiToText then
// WideToGbk, and GbkToWide then TextToAnsi, give them, each error that of
// the step that fails. Where the ANSI code page is 936 itself, the bytes
// are only checked (kNotAnsiText, or GbkToWide's errors) and copied: that
// code page reads every code it defines back as the same code, so the
// trip through UTF-16 would give the very bytes it was given.
Result<ByteString> AnsiToGbk(const ByteString &bytes);
Result<ByteString> AnsiToGbk(const uint8_t *bytes, size_t size);
Result<ByteString> GbkToAnsi(const ByteString &gbk);

} // namespace vornelix::encoding
