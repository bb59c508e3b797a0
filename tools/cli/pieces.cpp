#include "pieces.h"

#include <cstdint>
#include <cstring>

#include "common/result.h"
#include "crypto/aes.h"
#include "crypto/ecb.h"
#include "diagnose.h"
#include "encoding/codepage.h"
#include "plugin/export_work.h"
#include "secret.h"
#include "system.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

// Big enough that the library's per-call costs vanish, small enough that
// a piece's buffers stay in the cache: 64 KiB made the tool's decrypt row
// about 10 % slower (paired runs); 8 and 32 KiB measured the same.
constexpr size_t kPiece = 1 << 14;

const uint8_t *BytesOf(const std::string &text) {
  return reinterpret_cast<const uint8_t *>(text.data());
}

// The end of the piece that starts at `start`: about kPiece bytes on, moved
// back to the start of a UTF-8 sequence. A text that is not UTF-8 may be
// cut inside a sequence; its piece then fails, as the whole would.
size_t CharacterPieceEnd(const std::string &text, size_t start) {
  size_t end = text.size() - start > kPiece ? start + kPiece : text.size();
  for (int back = 0; back < 3 && end < text.size() &&
                     (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80;
       ++back) {
    --end;
  }
  return end;
}

// The same, moved on past a byte below 0x40. Such a byte is a character of
// its own in the text, in its code page 936 form and in any ANSI code page
// the system reads that form as: no code page makes it the trail of a
// two-byte code or part of a longer sequence. A text without one is one
// piece.
size_t AsciiPieceEnd(const std::string &text, size_t start) {
  size_t end = text.size() - start > kPiece ? start + kPiece : text.size();
  while (end < text.size() && static_cast<uint8_t>(text[end - 1]) >= 0x40) {
    ++end;
  }
  return end;
}

// The UTF-16 and code page 936 forms of text[start, end): false where the
// whole-text path refuses the text or warns of it.
bool GbkOfPiece(const std::string &text, size_t start, size_t end,
                WideString *wide, Result<ByteString> *gbk) {
  // A NUL is one byte in UTF-8 too.
  if (std::memchr(text.data() + start, 0, end - start) != nullptr ||
      DecodeUtf8Into(BytesOf(text) + start, end - start, wide) !=
          std::string::npos) {
    return false;
  }
  // The exact conversion refuses a best-fit substitute in the same pass:
  // buys the tool's encrypt row about 15 % (paired runs, in turns).
  static const bool exact = encoding::AnsiIsGbk();
  if (exact) {
    *gbk = encoding::TextToAnsi(*wide);
    return gbk->ok();
  }
  *gbk = encoding::WideToGbk(*wide);
  return gbk->ok() && FindBestFit(*wide, gbk->value) == kNowhere;
}

// Makes room in `*out` for `more` bytes beyond its size. A plaintext is
// never left behind in a block that is let go: the larger block takes it,
// and the smaller one is cleared.
void MakeRoom(std::string *out, size_t more) {
  if (out->capacity() - out->size() >= more) {
    return;
  }
  std::string larger;
  larger.reserve(2 * (out->size() + more));
  larger.append(*out);
  WipeString(out);
  out->swap(larger);
}

// Appends the UTF-8 form of code page 936 `bytes`, or fails where they
// are not code page 936 text or hold a NUL.
bool AppendTextOfGbk(const ByteString &bytes, std::string *out) {
  if (bytes.empty()) {
    return true;
  }
  if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
    return false;
  }
  const Result<WideString> wide = encoding::GbkToWide(bytes);
  if (!wide.ok() || wide.value.empty()) {
    return false;
  }
  MakeRoom(out, 3 * wide.value.size() + 1);
  return AppendUtf8(wide.value, out) == 0;
}

// Whether code page 936 `bytes`, which start with a code, end with a lead
// byte whose trail is still to come. A byte outside 0x81-0xFE is no lead
// byte, so a code ends with it; the lead bytes after it pair up from there.
bool EndsInLeadByte(const ByteString &bytes) {
  size_t leads = 0;
  while (leads < bytes.size() && bytes[bytes.size() - 1 - leads] >= 0x81 &&
         bytes[bytes.size() - 1 - leads] <= 0xFE) {
    ++leads;
  }
  return leads % 2 == 1;
}

bool Decline(std::string *out) {
  WipeString(out);
  std::string().swap(*out);
  return false;
}

} // namespace

bool EncryptInPieces(const std::string &text, const ByteString &key,
                     std::string *out) {
  out->clear();
  // Beyond the encoder's 32-bit count the whole-text path says it is too
  // large. No character takes more bytes in code page 936 than in UTF-8,
  // so the cipher text's room is known.
  if (text.size() > UINT32_MAX - 2 * crypto::kAesBlockSize) {
    return false;
  }
  out->reserve(4 * ((text.size() + crypto::kAesBlockSize) / 3 + 1) + 1);
  AdviseLargePages(out->data(), out->capacity());
  // Three blocks are four Base64 groups: whole 48-byte runs of the
  // plaintext are enciphered as texts of their own, their padding block
  // dropped from the cipher text; the rest waits for the next piece, and
  // what is left at the end is enciphered padding and all.
  constexpr size_t kRun = 3 * crypto::kAesBlockSize;
  ByteString held;
  WideString wide;
  Result<ByteString> gbk;
  uint8_t rest[kRun];
  for (size_t start = 0, end; start < text.size(); start = end) {
    end = CharacterPieceEnd(text, start);
    if (!GbkOfPiece(text, start, end, &wide, &gbk) ||
        !held.Append(gbk.value.data(), gbk.value.size())) {
      return Decline(out);
    }
    const size_t runs = held.size() / kRun * kRun;
    if (runs == 0) {
      continue;
    }
    const size_t left = held.size() - runs;
    std::memcpy(rest, held.data() + runs, left);
    (void)held.Resize(runs);
    const Result<ByteString> cipher = crypto::EncryptEcbBase64(held, key);
    if (!cipher.ok()) {
      return Decline(out);
    }
    out->append(reinterpret_cast<const char *>(cipher.value.data()),
                runs / 3 * 4);
    held.Clear();
    (void)held.Append(rest, left); // within the room it has
  }
  Wipe(rest, sizeof rest);
  const Result<ByteString> last = crypto::EncryptEcbBase64(held, key);
  if (!last.ok()) {
    return Decline(out);
  }
  out->append(reinterpret_cast<const char *>(last.value.data()),
              last.value.size());
  return true;
}

bool DecryptInPieces(const std::string &base64, const ByteString &key,
                     std::string *out) {
  out->clear();
  const size_t size = base64.size();
  if (size == 0 || size % 4 != 0) {
    return false;
  }
  // Every piece but the last is whole 64-character groups (48 bytes, three
  // blocks) closed by the cipher text of an empty text, one block of
  // padding: each then decrypts as a text of its own to exactly its
  // blocks. The room: what a plaintext of two-byte codes takes (three
  // UTF-8 bytes for two), more only for single bytes beyond ASCII. All of
  // it is cleared at the end, so none is reserved that will not be used.
  constexpr size_t kPieceCharacters = kPiece / 64 * 64;
  const Result<ByteString> closing =
      crypto::EncryptEcbBase64(ByteString(), key);
  if (!closing.ok()) {
    return false;
  }
  out->reserve(size / 4 * 3 / 2 * 3 + 3 * kPiece);
  ByteString piece, plain;
  uint8_t lead = 0; // a lead byte cut off at a piece's end, or 0
  for (size_t start = 0; start < size; start += kPieceCharacters) {
    const size_t end =
        size - start > kPieceCharacters ? start + kPieceCharacters : size;
    const bool last = end == size;
    piece.Clear();
    piece.Append(BytesOf(base64) + start, end - start);
    if (!last) {
      piece.Append(closing.value.data(), closing.value.size());
    }
    const Result<ByteString> decrypted = crypto::DecryptEcbBase64(piece, key);
    plain.Clear();
    if (!decrypted.ok() || (lead != 0 && !plain.Append(lead)) ||
        !plain.Append(decrypted.value.data(), decrypted.value.size())) {
      return Decline(out);
    }
    lead = 0;
    if (EndsInLeadByte(plain)) {
      if (last) {
        return Decline(out);
      }
      lead = plain[plain.size() - 1];
      (void)plain.Resize(plain.size() - 1);
    }
    if (!AppendTextOfGbk(plain, out)) {
      return Decline(out);
    }
  }
  return true;
}

bool UrlEncodeInPieces(const std::string &text, std::string *out) {
  out->clear();
  // Three characters at most for each byte of the text.
  out->reserve(3 * text.size() + 1);
  WideString wide;
  Result<ByteString> gbk;
  for (size_t start = 0, end; start < text.size(); start = end) {
    end = CharacterPieceEnd(text, start);
    if (!GbkOfPiece(text, start, end, &wide, &gbk)) {
      return Decline(out);
    }
    const ByteString encoded = plugin::UrlEncodeWork(gbk.value);
    if (encoded.empty() && !gbk.value.empty()) {
      return Decline(out);
    }
    out->append(reinterpret_cast<const char *>(encoded.data()), encoded.size());
  }
  return true;
}

bool GbkToUtf8InPieces(const std::string &text, std::string *out) {
  out->clear();
  out->reserve(text.size() + 1);
  WideString wide;
  Result<ByteString> gbk;
  for (size_t start = 0, end; start < text.size(); start = end) {
    end = AsciiPieceEnd(text, start);
    if (!GbkOfPiece(text, start, end, &wide, &gbk)) {
      return Decline(out);
    }
    // The carrier: the piece's UTF-8 bytes read as code page 936.
    const ByteString utf8 = plugin::GbkToUtf8Work(gbk.value);
    if ((utf8.empty() && !gbk.value.empty()) || !AppendTextOfGbk(utf8, out)) {
      return Decline(out);
    }
  }
  return true;
}

bool Utf8ToGbkInPieces(const std::string &text, std::string *out) {
  out->clear();
  out->reserve(text.size() + 1);
  WideString wide, spelt;
  Result<ByteString> gbk;
  for (size_t start = 0, end; start < text.size(); start = end) {
    end = AsciiPieceEnd(text, start);
    // The carrier's bytes must be UTF-8 of characters code page 936 holds.
    if (!GbkOfPiece(text, start, end, &wide, &gbk) ||
        DecodeUtf8Into(gbk.value.data(), gbk.value.size(), &spelt) !=
            std::string::npos ||
        !encoding::WideToGbk(spelt).ok()) {
      return Decline(out);
    }
    const ByteString bytes = plugin::Utf8ToGbkWork(gbk.value);
    if ((bytes.empty() && !gbk.value.empty()) || !AppendTextOfGbk(bytes, out)) {
      return Decline(out);
    }
  }
  return true;
}

} // namespace vornelix::cli
