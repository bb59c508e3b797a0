// AES-128 in ECB mode (NIST SP 800-38A section 6.1) over whole byte strings,
// with PKCS#7 padding to 16-byte blocks (RFC 5652 section 6.3) and the
// cipher text carried as Base64 text (RFC 4648 section 4).
//
// The key is 1 to 16 bytes, zero-filled to the 16-byte AES key: no hashing
// or derivation, so a short key acts exactly like itself followed by zero
// bytes. A longer key is refused, never shortened.
//
// Both routines give a Result (common/result.h) whose value is what the
// exports answer: empty when the request cannot be served. Neither keeps
// anything between calls. Not constant-time (see crypto/aes.h), and ECB
// with a raw key is a fixed wire format, not a recommendation: equal
// plaintext blocks give equal cipher blocks.
#pragma once

#include "common/basic_string.h"
#include "common/result.h"

namespace vornelix::crypto {

// Whether `key` can be the key: kNone, kKeyEmpty, or kKeyTooLong for more
// than 16 bytes.
Error CheckKey(const ByteString &key);

// Pads `plaintext` with p = 16 - (size mod 16) bytes of value p, encrypts
// the blocks in order and gives the Base64 text of the result
// (4 * ceil((size + p) / 3) characters, never empty on success).
// Errors, with an empty value: kKeyEmpty, kKeyTooLong; kTooLarge for a
// plaintext beyond the encoder's 32-bit count; kOutOfMemory.
Result<ByteString> EncryptEcbBase64(const ByteString &plaintext,
                                    const ByteString &key);

// Decodes `base64` (crypto/base64.h: decoding ends at the first character
// outside the alphabet, "=" included), decrypts the blocks in order and
// drops the last n bytes when the last decrypted byte n is 1 to 16; any
// other last byte leaves the data whole. Only that last byte decides the
// value, so a wrong key or damaged text gives wrong bytes, not an empty
// value.
//
// Empty value: a key of 0 or more than 16 bytes (kKeyEmpty, kKeyTooLong);
// a text whose length is not a multiple of 4 (kBase64Length, or the
// Base64 error before it); a text that decodes to no bytes or to a count
// that is not a multiple of 16 (kCipherBlocks, or the Base64 error that
// explains it): no encryption produced it; memory that cannot be obtained
// (kOutOfMemory); and, with no error, an empty plaintext.
//
// A value comes with an error where the text departs from what the
// encryption writes and yet decrypts: a Base64 error from crypto/base64.h
// (an early stop that still left whole blocks), or else kBadPadding when
// the last block does not end in full PKCS#7 padding.
Result<ByteString> DecryptEcbBase64(const ByteString &base64,
                                    const ByteString &key);

} // namespace vornelix::crypto
