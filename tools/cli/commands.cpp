#include "commands.h"

#include <cstdlib>
#include <cstring>

#include "common/result.h"
#include "crypto/ecb.h"
#include "diagnose.h"
#include "encoding/codepage.h"
#include "errors.h"
#include "io.h"
#include "pieces.h"
#include "plugin/export_work.h"
#include "secret.h"
#include "system.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

std::string At(const WideString &text, size_t index) {
  return DescribeCharacter(text, index) + " at " +
         DescribePosition(text, index);
}

// How messages name a place in a text. The characters of a key, and of the
// texts of `encrypt` and `decrypt`, are never shown: a message may end up
// in a build log that others read.
struct Naming {
  bool secret = false;
  size_t first_offset = 0; // the bytes a dropped byte-order mark took
};

// The naming of a secret whose file began with `first_offset` bytes of a
// byte-order mark.
Naming Secret(size_t first_offset) {
  Naming naming;
  naming.secret = true;
  naming.first_offset = first_offset;
  return naming;
}

std::string At(const WideString &text, size_t index, const Naming &naming) {
  if (naming.secret) {
    return "a character at " +
           DescribeSecretPosition(text, index, naming.first_offset);
  }
  return At(text, index);
}

// The most of a key file read. A key is at most 16 bytes of code page 936:
// in UTF-8 with a byte-order mark and a line break, well under 100 bytes.
constexpr size_t kKeyFileLimit = 4096;

// Drops one "\n" or "\r\n" from the end: what an editor or `echo` leaves
// after a key or a line of Base64.
void DropTrailingNewline(std::string *bytes) {
  if (!bytes->empty() && bytes->back() == '\n') {
    bytes->pop_back();
    if (!bytes->empty() && bytes->back() == '\r') {
      bytes->pop_back();
    }
  }
}

// An installer string ends at its first NUL, so a text holding one is not a
// text a script could pass.
void RefuseNul(const WideString &text, const std::string &what) {
  const size_t nul = FindNul(text);
  if (nul != kNowhere) {
    throw Failure(
        what + " holds a NUL character at " + DescribePosition(text, nul) +
        "; an installer string ends there, so it cannot be passed whole");
  }
}

std::string InputPath(const CommandLine &line) {
  return line.operands.empty() ? std::string() : line.operands[0];
}

// Checked before anything is read, so that the key does not take the text
// (which would then be read as "" and encrypted so), and so that -o does not
// replace the key with the result.
void RefuseSharedInputs(const CommandLine &line) {
  if (!line.key_file_given) {
    return;
  }
  const std::string text_path = InputPath(line);
  const bool text_from_standard_input =
      InputName(text_path) == "standard input";
  if (InputName(line.key_file) == "standard input" &&
      text_from_standard_input) {
    throw UsageError(
        "the key and the text cannot both come from standard input");
  }
  FileIdentity key{}, other{};
  const bool key_known = IdentifyFile(line.key_file, &key);
  if ((text_from_standard_input && NamesStandardInput(line.key_file)) ||
      (key_known && IdentifyFile(text_path, &other) && key == other)) {
    throw UsageError(
        "the key file " + line.key_file + " is the text's own input (" +
        (text_from_standard_input ? "standard input, which the key would use up"
                                  : "the same file") +
        "); give the key in a file of its own");
  }
  RefuseOutputOverKey(line);
}

// The bytes of the command's input: UTF-8 from the file or standard input,
// exactly as they are (no newline dropped unless asked). `*dropped`: the
// bytes of a byte-order mark dropped before them.
std::string ReadText(const CommandLine &line, size_t *dropped) {
  std::string bytes = ReadInput(InputPath(line), dropped);
  if (line.trim_newline) {
    DropTrailingNewline(&bytes);
  }
  return bytes;
}

// The text of `bytes`, cut if asked; `bytes` is cleared and released. A
// `secret` text's faults are named by place only.
WideString TextOf(const CommandLine &line, std::string *bytes,
                  const std::string &what, size_t dropped,
                  bool secret = false) {
  WideString text = DecodeUtf8(
      *bytes, what + " (" + InputName(InputPath(line)) + ")", dropped, secret);
  WipeString(bytes);
  bytes->shrink_to_fit();
  RefuseNul(text, what);
  ApplyCut(line, &text, what);
  return text;
}

// The code page 936 bytes of `text`, as WideToGbk gives them; `consequence`
// says what the plug-in does when it cannot convert. Warns of a best-fit
// substitute; `naming` says how a place in the text is named.
ByteString ToGbk(const WideString &text, const std::string &what,
                 const std::string &consequence, const Naming &naming = {}) {
  Result<ByteString> bytes = encoding::WideToGbk(text);
  if (bytes.error == Error::kNoGbkForm) {
    throw Failure(what + " has a character without a code page 936 form: " +
                  At(text, bytes.position, naming) + "; " + consequence);
  }
  if (!bytes.ok()) {
    throw Failure("out of memory converting " + what + " into code page 936");
  }
  const size_t fitted = FindBestFit(text, bytes.value);
  if (fitted != kNowhere) {
    Warn(what + " has " + At(text, fitted, naming) +
         ", which code page 936 holds only as a best-fit substitute; "
         "the plug-in uses that substitute");
  }
  return static_cast<ByteString &&>(bytes.value);
}

// The key's bytes for the two cipher commands: 1 to 16 bytes, or a Failure
// that says how the plug-in would refuse it.
ByteString KeyBytes(const WideString &key, const std::string &pass_through,
                    size_t first_offset) {
  ByteString bytes =
      ToGbk(key, "the key", "the plug-in refuses it with an empty result",
            Secret(first_offset));
  switch (crypto::CheckKey(bytes)) {
  case Error::kKeyEmpty:
    throw Failure(
        "the key is empty; the plug-in would take that for no key and " +
        pass_through);
  case Error::kKeyTooLong:
    throw Failure("the key is " + std::to_string(bytes.size()) +
                  " bytes in code page 936, more than the 16 that AES-128 "
                  "takes (an ASCII character is one byte, a Chinese "
                  "character two); the plug-in refuses it with an empty "
                  "result");
  default:
    return bytes;
  }
}

WideString RequireKey(const CommandLine &line, size_t *first_offset) {
  bool given = false;
  WideString key = LoadKey(line, &given, first_offset);
  if (!given) {
    throw UsageError(
        "no key: give --key-file FILE or set the environment variable "
        "VORNELIX_KEY");
  }
  return key;
}

// A blank line or spaces after a cipher text, as an editor may leave them,
// would otherwise be reported as what comes before them.
void RefuseTrailingBlanks(const WideString &text) {
  if (text.empty()) {
    return; // named as empty by RefuseCipherText
  }
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u'\r' ||
                     text[end - 1] == u' ' || text[end - 1] == u'\t')) {
    --end;
  }
  if (end == 0) {
    throw Failure("the cipher text is empty: only blank lines or white space");
  }
  if (end < text.size()) {
    bool blank_line = false;
    for (size_t i = end; i < text.size(); ++i) {
      blank_line = blank_line || text[i] == u'\n';
    }
    throw Failure(std::string("the cipher text is followed by ") +
                  (blank_line ? "a blank line" : "white space") + " at " +
                  DescribePosition(text, end) +
                  "; only one line break may end it");
  }
}

const char kBase64Characters[] =
    "A-Z a-z 0-9 + / and \"=\" at the end; no line breaks or spaces inside";

// Why the decryption refuses `text` (or would give bytes that no
// encryption under this key made): the plug-in reads anything and answers
// "" or wrong bytes; here each way of being wrong is named.
// Its characters are not shown: a plaintext given by mistake would be.
[[noreturn]] void RefuseCipherText(const WideString &text,
                                   const Result<ByteString> &plain,
                                   size_t first_offset) {
  // Before any "=" every unit is an ASCII character and one byte, so byte
  // offsets are unit indices.
  const size_t at = plain.position;
  switch (plain.error) {
  case Error::kBase64Foreign:
    throw Failure(
        "the cipher text holds " + At(text, at, Secret(first_offset)) +
        ", which is not a Base64 character (" + kBase64Characters + ")");
  case Error::kBase64PadInside:
    throw Failure(
        "the cipher text has \"=\" before its end, at " +
        DescribePosition(text, at) +
        "; Base64 pads only at the end, so the text was damaged or joined");
  case Error::kBase64Length:
    throw Failure(
        "the cipher text is " + std::to_string(text.size()) +
        " characters long, not a multiple of 4: it was cut short (an installer "
        "string cuts at its string size) or is not Base64");
  case Error::kBase64Padding:
    throw Failure("the cipher text ends in " +
                  std::to_string(text.size() - at) +
                  " \"=\"; Base64 has at most two");
  case Error::kCipherBlocks:
    if (text.empty()) {
      throw Failure("the cipher text is empty");
    }
    throw Failure("the cipher text decodes to " + std::to_string(at) +
                  " bytes, not a whole number of 16-byte blocks, so no "
                  "encryption made it");
  case Error::kBadPadding:
    throw Failure(
        "the cipher text does not decrypt under this key: its last block "
        "does not end in PKCS#7 padding (a wrong key, or a damaged or "
        "foreign text)");
  default:
    throw Failure("out of memory decrypting the text");
  }
}

// Whether the carrier of the first `count` units of `text` breaks
// at byte `bad` of its UTF-8 form, as the whole text's does.
bool CarrierBreaksAt(const WideString &text, size_t count, size_t bad) {
  const WideString prefix(text.data(), count);
  const Result<ByteString> gbk = encoding::WideToGbk(prefix);
  if (!gbk.ok()) {
    return false;
  }
  const Result<WideString> read =
      encoding::GbkToWide(encoding::AnsiToUtf8(gbk.value));
  return !read.ok() && read.position == bad;
}

// The unit index of the character of `text` whose bytes make the carrier
// break at byte `bad`: the shortest start of the text whose carrier breaks
// there. Found on the bytes the ANSI code page really gives, since they need
// not be one character for one (code page 1252 reads a Chinese character's
// two bytes as two characters).
size_t CarrierBreak(const WideString &text, size_t bad) {
  // A text that converts holds no surrogate, so each unit is a character.
  // All of it breaks there; find the fewest units that do.
  size_t low = 1, high = text.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (CarrierBreaksAt(text, middle, bad)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high - 1;
}

// Writes a result the pieces gave (UTF-8, room for one byte more), with
// the newline unless asked not to.
void WriteAnswer(const CommandLine &line, std::string *result) {
  if (!line.no_newline) {
    *result += '\n';
  }
  WriteOutput(*result, line.output_file);
}

// Answers from `in_pieces` where no string size is given (a cut works on
// the whole text); false where it declines, and the whole-text path runs.
bool AnswerInPieces(const CommandLine &line, const std::string &bytes,
                    bool (*in_pieces)(const std::string &, std::string *)) {
  std::string result;
  if (line.string_size_given || !in_pieces(bytes, &result)) {
    return false;
  }
  WriteAnswer(line, &result);
  return true;
}

} // namespace

void RefuseOutputOverKey(const CommandLine &line) {
  FileIdentity key{}, output{};
  if (line.key_file_given && !line.output_file.empty() &&
      line.output_file != "-" && IdentifyFile(line.key_file, &key) &&
      IdentifyFile(line.output_file, &output) && key == output) {
    throw UsageError("-o " + line.output_file + " is the key file " +
                     line.key_file + "; the result would replace the key");
  }
}

WideString LoadKey(const CommandLine &line, bool *given, size_t *first_offset) {
  std::string bytes, what;
  const WipeOnExit<std::string> bytes_wiped(&bytes);
  size_t dropped = 0;
  if (first_offset != nullptr) {
    *first_offset = 0;
  }
  if (line.key_file_given) {
    bytes = ReadInput(line.key_file, &dropped, kKeyFileLimit);
    what = "the key file (" + InputName(line.key_file) + ")";
    if (bytes.size() > kKeyFileLimit) {
      throw Failure(what + " is longer than any key: more than " +
                    std::to_string(kKeyFileLimit) +
                    " bytes, where a key is at most 16 bytes in code page "
                    "936; it was not read further");
    }
  } else if (GetEnvironment("VORNELIX_KEY", &bytes)) {
    what = "VORNELIX_KEY";
  } else {
    *given = false;
    return WideString();
  }
  *given = true;
  DropTrailingNewline(&bytes);
  WideString key = DecodeUtf8(bytes, what, dropped, true);
  if (first_offset != nullptr) {
    *first_offset = dropped;
  }
  RefuseNul(key, "the key");
  ApplyCut(line, &key, "the key");
  return key;
}

void ApplyCut(const CommandLine &line, WideString *text,
              const std::string &what) {
  if (!line.string_size_given) {
    return;
  }
  const auto keep = static_cast<size_t>(line.string_size - 1);
  if (text->size() > keep) {
    Warn(what + " is " + std::to_string(text->size()) +
         " UTF-16 units long; an installer with string size " +
         std::to_string(line.string_size) + " keeps only the first " +
         std::to_string(keep));
    WideString cut(text->data(), keep);
    WipeString(text);
    *text = static_cast<WideString &&>(cut);
  }
}

void WriteResult(const CommandLine &line, const WideString &result) {
  size_t lone = 0;
  std::string bytes;
  const WipeOnExit<std::string> bytes_wiped(&bytes);
  if (line.string_size_given &&
      result.size() >= static_cast<size_t>(line.string_size)) {
    WideString cut = result;
    const WipeOnExit<WideString> cut_wiped(&cut);
    ApplyCut(line, &cut, "the result");
    bytes = EncodeUtf8(cut, &lone);
  } else {
    bytes = EncodeUtf8(result, &lone);
  }
  if (lone > 0) {
    Warn("the result holds " + std::to_string(lone) +
         " lone surrogate(s), which UTF-8 cannot carry; written as U+FFFD");
  }
  if (!line.no_newline) {
    bytes += '\n';
  }
  WriteOutput(bytes, line.output_file);
}

// The key's code page 936 bytes for the two cipher commands; the key's
// other forms are cleared on the way.
ByteString CipherKey(const CommandLine &line, const std::string &pass_through) {
  size_t first_offset = 0;
  WideString key = RequireKey(line, &first_offset);
  const WipeOnExit<WideString> key_wiped(&key);
  return KeyBytes(key, pass_through, first_offset);
}

int Encrypt(const CommandLine &line) {
  RefuseSharedInputs(line);
  ByteString key_bytes = CipherKey(line, "return the text unencrypted");
  const WipeOnExit<ByteString> key_wiped(&key_bytes);
  size_t dropped = 0;
  std::string bytes = ReadText(line, &dropped);
  const WipeOnExit<std::string> bytes_wiped(&bytes);
  // With a string size the text or its cipher text may be cut, which the
  // plain path reports.
  if (!line.string_size_given) {
    std::string cipher;
    if (EncryptInPieces(bytes, key_bytes, &cipher)) {
      WipeString(&bytes);
      bytes.shrink_to_fit();
      WriteAnswer(line, &cipher);
      return 0;
    }
  }
  // Each stage's input is released as soon as the next exists: a 100 MiB
  // text passes through five forms on its way.
  Result<WideString> result;
  {
    Result<ByteString> cipher;
    {
      ByteString text_bytes;
      const WipeOnExit<ByteString> text_bytes_wiped(&text_bytes);
      {
        WideString text = TextOf(line, &bytes, "the text", dropped, true);
        const WipeOnExit<WideString> text_wiped(&text);
        text_bytes = ToGbk(text, "the text",
                           "the plug-in refuses it with an empty result",
                           Secret(dropped));
      }
      cipher = crypto::EncryptEcbBase64(text_bytes, key_bytes);
    }
    if (!cipher.ok()) {
      throw Failure(cipher.error == Error::kTooLarge
                        ? "the text is too large to encrypt in one piece"
                        : "out of memory encrypting the text");
    }
    result = encoding::GbkToWide(cipher.value);
  }
  if (!result.ok()) {
    throw Failure("out of memory encrypting the text");
  }
  // A cut cipher text can never decrypt, so it is no answer worth giving.
  if (line.string_size_given &&
      result.value.size() >= static_cast<size_t>(line.string_size)) {
    throw Failure(
        "the cipher text is " + std::to_string(result.value.size()) +
        " characters long; an installer with string size " +
        std::to_string(line.string_size) + " keeps only the first " +
        std::to_string(line.string_size - 1) +
        ", and a cut cipher text never decrypts (the text must be shorter: "
        "each 16 bytes of it in code page 936 take 24 characters, the last "
        "block padded)");
  }
  WriteResult(line, result.value);
  return 0;
}

int Decrypt(const CommandLine &line) {
  RefuseSharedInputs(line);
  ByteString key_bytes = CipherKey(line, "return the cipher text unchanged");
  const WipeOnExit<ByteString> key_wiped(&key_bytes);
  const std::string path = InputPath(line);
  size_t dropped = 0;
  std::string bytes = ReadInput(path, &dropped);
  // The encryption writes one newline after the cipher text; it is
  // no part of it, so a pipe from `encrypt` to `decrypt` works.
  DropTrailingNewline(&bytes);
  // With a string size the cipher text may be cut, which the plain path
  // reports.
  if (!line.string_size_given) {
    std::string text;
    const WipeOnExit<std::string> text_wiped(&text);
    if (DecryptInPieces(bytes, key_bytes, &text)) {
      bytes = std::string();
      WriteAnswer(line, &text);
      return 0;
    }
  }
  Result<WideString> result;
  const WipeOnExit<WideString> result_wiped(&result.value);
  {
    Result<ByteString> plain;
    const WipeOnExit<ByteString> plain_wiped(&plain.value);
    {
      WideString text = DecodeUtf8(
          bytes, "the cipher text (" + InputName(path) + ")", dropped, true);
      bytes = std::string();
      ApplyCut(line, &text, "the cipher text");
      RefuseTrailingBlanks(text);
      Result<ByteString> base64 = encoding::WideToGbk(text);
      if (base64.error == Error::kNoGbkForm) {
        plain = Refusal<ByteString>(Error::kBase64Foreign, base64.position);
      } else if (!base64.ok()) {
        plain = Refusal<ByteString>(Error::kOutOfMemory);
      } else {
        plain = crypto::DecryptEcbBase64(base64.value, key_bytes);
      }
      if (!plain.ok()) {
        RefuseCipherText(text, plain, dropped);
      }
    }
    // The plug-in's text ends at a NUL, which the reading stops at.
    const ByteString &decrypted = plain.value;
    const void *nul = std::memchr(decrypted.data(), 0, decrypted.size());
    const size_t nul_at =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) -
                                             decrypted.data())
                       : kNowhere;
    result = encoding::GbkToWide(decrypted);
    if (result.error == Error::kOutOfMemory) {
      throw Failure("out of memory decrypting the text");
    }
    const bool cut_code =
        result.error == Error::kTruncatedCode && result.position + 1 == nul_at;
    if (!result.ok() && !cut_code) {
      throw Failure(
          "the decrypted bytes are not code page 936 text: at byte " +
          std::to_string(result.position) + ", " +
          DescribeSecretCp936Error(decrypted, result.error, result.position) +
          "; the plug-in would return \"\" (a wrong key can give "
          "such bytes)");
    }
    if (nul_at != kNowhere) {
      throw Failure("the decrypted bytes are not code page 936 text: at byte " +
                    std::to_string(nul_at) +
                    ", a NUL byte ends the text there; the plug-in would "
                    "return only the text before it (a wrong key can give "
                    "such bytes)");
    }
  }
  WriteResult(line, result.value);
  return 0;
}

int GbkToUtf8Text(const CommandLine &line) {
  size_t dropped = 0;
  std::string bytes = ReadText(line, &dropped);
  // The pieces answer as the machine's own ANSI code page does.
  if (!line.code_page_936 && AnswerInPieces(line, bytes, GbkToUtf8InPieces)) {
    return 0;
  }
  const WideString text = TextOf(line, &bytes, "the text", dropped);
  // The steps of plugin::GbkToUtf8Work and the crossings around it, each
  // asked why it fails.
  const ByteString gbk =
      ToGbk(text, "the text", "the plug-in returns \"\" for it");
  // The carrier is the text's UTF-8 bytes read as code page 936, so it
  // fails where those bytes do not pair up as code page 936 codes.
  ByteString utf8;
  if (line.code_page_936) {
    // The code page 936 bytes came from WideToGbk, so they read back.
    size_t lone = 0;
    const std::string spelt = EncodeUtf8(encoding::GbkToWide(gbk).value, &lone);
    if (!utf8.Append(reinterpret_cast<const uint8_t *>(spelt.data()),
                     spelt.size())) {
      throw Failure("out of memory converting the text");
    }
  } else {
    utf8 = encoding::AnsiToUtf8(gbk);
  }
  const Result<WideString> result = encoding::GbkToWide(utf8);
  if ((!gbk.empty() && utf8.empty()) || result.error == Error::kOutOfMemory) {
    throw Failure("out of memory converting the text");
  }
  if (!result.ok()) {
    const size_t bad = result.position;
    const std::string detail = DescribeCp936Error(utf8, result.error, bad);
    const size_t unit = CarrierBreak(text, bad);
    // Where the ANSI code page is 936 and nothing was substituted, the
    // bytes read are the text's own UTF-8, so the offset is the file's.
    size_t lone = 0;
    const std::string own = EncodeUtf8(text, &lone);
    if (own.size() == utf8.size() &&
        std::memcmp(own.data(), utf8.data(), own.size()) == 0) {
      throw Failure("GbkToUtf8 returns \"\" for this text: its UTF-8 bytes, "
                    "read in pairs as code page 936, break at byte " +
                    std::to_string(dropped + bad) + " (in " + At(text, unit) +
                    "): " + detail);
    }
    throw Failure(
        "GbkToUtf8 returns \"\" for this text: its code page 936 bytes, read "
        "as the ANSI code page, give UTF-8 bytes that, read in pairs as code "
        "page 936, break in " +
        At(text, unit) + ": " + detail);
  }
  WriteResult(line, result.value);
  return 0;
}

int Utf8ToGbkText(const CommandLine &line) {
  size_t dropped = 0;
  std::string bytes = ReadText(line, &dropped);
  if (AnswerInPieces(line, bytes, Utf8ToGbkInPieces)) {
    return 0;
  }
  const WideString carrier = TextOf(line, &bytes, "the carrier", dropped);
  const ByteString gbk =
      ToGbk(carrier, "the carrier", "the plug-in returns \"\" for it");
  // The plug-in's answer is lossy, not refused, where the carrier's bytes
  // are not UTF-8 or spell a character code page 936 cannot hold: each
  // becomes "?".
  const size_t bad = FindInvalidUtf8(gbk.data(), gbk.size());
  if (bad != kNowhere) {
    Warn("the carrier's code page 936 bytes are not UTF-8 from byte " +
         std::to_string(bad) +
         " on; the plug-in turns each bad sequence into U+FFFD, written as "
         "\"?\"");
  } else {
    const WideString spelt = DecodeUtf8(
        std::string(reinterpret_cast<const char *>(gbk.data()), gbk.size()),
        "the carrier");
    const Result<ByteString> lost = encoding::WideToGbk(spelt);
    if (lost.error == Error::kNoGbkForm) {
      Warn(
          "the carrier's bytes spell " + At(spelt, lost.position) +
          ", which code page 936 cannot hold; the plug-in writes \"?\" for it");
    }
  }
  WriteResult(line, encoding::GbkToWide(plugin::Utf8ToGbkWork(gbk)).value);
  return 0;
}

int UrlEncodeText(const CommandLine &line) {
  size_t dropped = 0;
  std::string bytes = ReadText(line, &dropped);
  if (AnswerInPieces(line, bytes, UrlEncodeInPieces)) {
    return 0;
  }
  const WideString text = TextOf(line, &bytes, "the text", dropped);
  const ByteString gbk =
      ToGbk(text, "the text", "the plug-in returns \"\" for it");
  WriteResult(line, encoding::GbkToWide(plugin::UrlEncodeWork(gbk)).value);
  return 0;
}

} // namespace vornelix::cli
