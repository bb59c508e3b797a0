// Moves text between the installer's UTF-16 and the byte forms the encoding
// and cipher functions work on. None of these reports an error: a
// conversion that fails yields an empty string. Every input is read up to
// its first NUL, so no result ever holds a NUL.
//
// The C run-time locale is never touched: the process-wide locale belongs to
// the installer and to every other plug-in in it.
#pragma once

#include "common/basic_string.h"

namespace vornelix::encoding {

// UTF-16 to code page 936, all or nothing: empty if any unit has no form
// there (a lone surrogate, a character outside the code page).
ByteString WideToGbk(const WideString &text);

// Code page 936 to UTF-16, all or nothing: empty if the bytes are not valid
// code page 936 (a truncated or undefined two-byte code).
WideString GbkToWide(const ByteString &bytes);

// The machine's ANSI code page (936 on the host build) to UTF-8 and back,
// with the system's replacements for what cannot be converted.
ByteString AnsiToUtf8(const ByteString &bytes);
ByteString Utf8ToAnsi(const ByteString &bytes);

} // namespace vornelix::encoding
