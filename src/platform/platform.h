// The few services of the operating system and the installer that the
// library needs, behind one interface with two implementations: the Windows
// one calls the real functions, the host one is our own stand-in so that the
// same code runs natively for tests, sanitizers, fuzzers and benchmarks.
//
// Texts are UTF-16 (char16_t on both builds); lengths are explicit and the
// converters never read past them, so none of them depends on a terminator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result.h"

namespace vornelix::platform {

// --- Installer heap --------------------------------------------------------

// Zero-filled fixed memory of the kind the installer frees with its own
// allocator (GlobalAlloc with GPTR on Windows). Null when none is available.
void *AllocateNode(size_t bytes);
// Releases memory from AllocateNode or from the installer; null is ignored.
void FreeNode(void *node);

// Units a decimal number can take, sign and terminator included.
constexpr size_t kDecimalBufferUnits = 30;
// Writes `value` as "%d" decimal text (wsprintfW) into `out`, terminated;
// returns the number of units written, without the terminator.
int32_t FormatDecimal(char16_t (&out)[kDecimalBufferUnits], int32_t value);

// --- Code pages --------------------------------------------------------------
// Each converter follows the shape of the Windows functions: with `out` null
// it gives the number of units the result needs; otherwise it writes the
// result (no terminator) and gives its length. `count` is the input length
// and may be 0. The inputs hold no NUL: callers cut them at the first one.

// UTF-16 to code page 936, all or nothing: the system's best-fit substitutes
// count as converted, but a unit that would need the default character (a
// character outside the code page, any surrogate) fails the whole text.
// Errors (common/result.h): kNoGbkForm, or kNoRoom when the result does not
// fit `capacity`; the value is then -1.
Result<int32_t> WideToCp936(const char16_t *text, int32_t count, uint8_t *out,
                            int32_t capacity);

// Code page 936 to UTF-16, all or nothing: a truncated two-byte code, a byte
// that cannot follow a lead byte, or a code the table leaves undefined fails
// the whole text. Errors: kTruncatedCode, kInvalidTrail, kUndefinedCode, or
// kNoRoom when the result does not fit; the value is then -1.
Result<int32_t> Cp936ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                            int32_t capacity);

// The machine's ANSI code page and UTF-8, with the system's own replacements
// for whatever cannot be converted (flags 0): these never fail on text.
// The host build has no ANSI code page and uses code page 936 for it.
// Return 0 when the output does not fit `capacity`. Utf8ToWide reads the
// bytes as the system reads them followed by their terminator (length -1):
// its decoder treats a sequence cut off by the end of the input unlike one
// cut off by a byte that cannot continue it.
int32_t AnsiToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity);
int32_t WideToAnsi(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity);
int32_t Utf8ToWide(const uint8_t *bytes, int32_t count, char16_t *out,
                   int32_t capacity);
int32_t WideToUtf8(const char16_t *text, int32_t count, uint8_t *out,
                   int32_t capacity);

// The machine's ANSI code page to UTF-16, strictly (MB_ERR_INVALID_CHARS):
// bytes that are not text there fail the whole text (under code page 936 a
// lead byte without a trail byte or before one that cannot follow it, or
// an undefined code; under UTF-8 any invalid sequence). Error: kNotAnsiText,
// or kNoRoom when the result does not fit; the value is then -1. The host
// build reads code page 936 here, as for AnsiToWide.
Result<int32_t> AnsiToWideStrict(const uint8_t *bytes, int32_t count,
                                 char16_t *out, int32_t capacity);

// UTF-16 to the machine's ANSI code page, exactly: a unit the code page
// cannot hold as itself (one that would need the default character or a
// best-fit substitute; under UTF-8 a lone surrogate) fails the whole text.
// Error: kNoAnsiForm, or kNoRoom when the result does not fit; the value is
// then -1. The host build writes code page 936 here, as for WideToAnsi.
Result<int32_t> WideToAnsiExact(const char16_t *text, int32_t count,
                                uint8_t *out, int32_t capacity);

// Whether the machine's ANSI code page is 936 itself (GetACP), so that the
// strings of an installer built without Unicode are code page 936 bytes
// already. Always so on the host build.
bool AnsiCodePageIs936();

// How many bytes the character of the machine's ANSI code page that starts
// at bytes[0] takes, of the `available` (>= 1) bytes from there on: 1 to 4,
// never more than `available`. A character is what the system's own
// decoding takes as one: in a double-byte code page a lead byte
// (IsDBCSLeadByte) and the byte after it, whatever that is; in UTF-8 (code
// page 65001) a whole sequence, or the longest start of one that no byte
// continues (platform/utf8_character.h); one byte otherwise. The host build
// answers for code page 936.
size_t AnsiCharacterSize(const uint8_t *bytes, size_t available);

} // namespace vornelix::platform
