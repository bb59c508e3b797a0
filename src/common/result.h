// What a routine that can refuse its input gives back: its value, or why and
// where it stopped. The exports answer every refusal with the same empty
// string; the command-line tool turns the reason into its message. Neither
// has to run a routine again to learn what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornelix {

// Each value names one rule and what `position` then holds. Offsets and
// indices count from 0 in the routine's own input (UTF-16 units or bytes).
enum class Error : uint8_t {
  kNone, // the value is whole; position is 0

  // --- Code page 936 (encoding::WideToGbk, encoding::GbkToWide, and the
  // strict converters of the platform under them)
  // A character code page 936 cannot hold: a lone surrogate, a surrogate
  // pair, or a character outside the code page (best-fit substitutes count
  // as held). Position: the index of its first unit.
  kNoGbkForm,
  // A lead byte (0x81-0xFE) that is the last byte of the text.
  // Position: the offset of that lead byte.
  kTruncatedCode,
  // A lead byte followed by a byte that cannot be a trail byte (one
  // outside 0x40-0x7E and 0x80-0xFE). Position: the offset of the lead byte.
  kInvalidTrail,
  // A well-formed code that code page 936 leaves undefined: a two-byte code
  // the table has no character for, or the single byte 0xFF.
  // Position: the offset of its first byte.
  kUndefinedCode,
  // A platform converter's output did not fit the room it was given (the
  // library's callers always give room for the worst case). Position: the
  // input index of the first unit that did not fit on the host; 0 on
  // Windows, whose functions do not say.
  kNoRoom,

  // --- The machine's ANSI code page (platform::AnsiToWideStrict)
  // Bytes that are not text of the code page: the system refuses them as a
  // whole. Position: the offset where the reading failed on the host; 0 on
  // Windows, whose functions do not say.
  kNotAnsiText,
  // A character the code page cannot hold as itself (platform::
  // WideToAnsiExact): only its default character or a best-fit substitute.
  // Position: its index on the host; 0 on Windows.
  kNoAnsiForm,

  // --- Base64 in the strict form the encryption writes (crypto::Base64Decode
  // and crypto::DecryptEcbBase64): alphabet characters, then at most two "="
  // at the very end, 4k characters in all. Checked in this order; the first
  // that applies is reported.
  // A byte that is neither in the alphabet nor "=", before any "=".
  // Position: its offset.
  kBase64Foreign,
  // A run of "=" that something other than "=" follows.
  // Position: the offset of the run's first "=".
  kBase64PadInside,
  // A length that is not a multiple of 4. Position: the length.
  kBase64Length,
  // More than two "=" at the end. Position: the offset of the first "=".
  kBase64Padding,

  // --- AES-128 ECB (crypto::CheckKey, crypto::EncryptEcbBase64,
  // crypto::DecryptEcbBase64)
  // No key bytes. Position: 0.
  kKeyEmpty,
  // More than 16 key bytes. Position: the key's length in bytes.
  kKeyTooLong,
  // A cipher text that decodes to no bytes or to a count that is not a
  // multiple of 16: no encryption made it. Position: the decoded count.
  kCipherBlocks,
  // The last decrypted block does not end in PKCS#7 padding (p bytes of
  // value p, 1 <= p <= 16): a wrong key, or a damaged or foreign text.
  // Position: the decrypted count.
  kBadPadding,

  // --- Any routine
  // An input longer than the routine can count (32-bit counts of the
  // platform and of the Base64 encoder). Position: the input's length.
  kTooLarge,
  // Memory could not be obtained. Position: 0.
  kOutOfMemory,
};

// `value` is what the exports pass on. A refusal (the code page, key, size
// and memory errors, kCipherBlocks) leaves it empty. A departure from the
// strict form (the Base64 errors, kBadPadding) comes with what the lenient
// reading gives: the decoder's bytes up to the first character outside the
// alphabet, the decryption in which the last byte alone decides; empty
// where that reading refuses too.
template <typename Value> struct Result {
  Value value{};
  Error error = Error::kNone;
  size_t position = 0;

  bool ok() const { return error == Error::kNone; }
};

// The refusal of a routine that yields `Value`: an empty value, the reason
// and its position.
template <typename Value>
Result<Value> Refusal(Error error, size_t position = 0) {
  Result<Value> result;
  result.error = error;
  result.position = position;
  return result;
}

} // namespace vornelix
