#include "commands.h"

#include <cstdlib>

#include "crypto/aes.h"
#include "crypto/base64.h"
#include "crypto/ecb.h"
#include "diagnose.h"
#include "encoding/codepage.h"
#include "errors.h"
#include "io.h"
#include "plugin/export_work.h"
#include "system.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

std::string At(const WideString &text, size_t index) {
  return DescribeCharacter(text, index) + " at " +
         DescribePosition(text, index);
}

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

// Checked before anything is read, so that the key does not take the text.
void RefuseTwoStandardInputs(const CommandLine &line) {
  if (line.key_file_given && InputName(line.key_file) == "standard input" &&
      InputName(InputPath(line)) == "standard input") {
    throw UsageError(
        "the key and the text cannot both come from standard input");
  }
}

// The text of the command's input: UTF-8 from the file or standard input,
// exactly as it is (no newline dropped), cut if asked.
WideString LoadText(const CommandLine &line, const std::string &what) {
  const std::string path = InputPath(line);
  std::string bytes = ReadInput(path);
  if (line.trim_newline) {
    DropTrailingNewline(&bytes);
  }
  WideString text = DecodeUtf8(bytes, what + " (" + InputName(path) + ")");
  bytes.clear();
  bytes.shrink_to_fit();
  RefuseNul(text, what);
  ApplyCut(line, &text, what);
  return text;
}

// The code page 936 bytes of `text`, as WideToGbk gives them; `consequence`
// says what the plug-in does when it cannot convert.
ByteString ToGbk(const WideString &text, const std::string &what,
                 const std::string &consequence) {
  ByteString bytes = encoding::WideToGbk(text);
  if (bytes.empty() && !text.empty()) {
    const size_t bad = FindUnconvertible(text);
    if (bad == kNowhere) {
      throw Failure("out of memory converting " + what + " into code page 936");
    }
    throw Failure(what + " has a character without a code page 936 form: " +
                  At(text, bad) + "; " + consequence);
  }
  const size_t fitted = FindBestFit(text);
  if (fitted != kNowhere) {
    Warn(what + " has " + At(text, fitted) +
         ", which code page 936 holds only as a best-fit substitute; "
         "the plug-in uses that substitute");
  }
  return bytes;
}

// The key's bytes for the two cipher commands: 1 to 16 bytes, or a Failure
// that says how the plug-in would refuse it.
ByteString KeyBytes(const WideString &key, const std::string &pass_through) {
  if (key.empty()) {
    throw Failure(
        "the key is empty; the plug-in would take that for no key and " +
        pass_through);
  }
  ByteString bytes =
      ToGbk(key, "the key",
            "the plug-in would take that for no key and " + pass_through);
  if (bytes.size() > crypto::kAesKeySize) {
    throw Failure("the key is " + std::to_string(bytes.size()) +
                  " bytes in code page 936, more than the 16 that AES-128 "
                  "takes (an ASCII character is one byte, a Chinese "
                  "character two); the plug-in refuses it with an empty "
                  "result");
  }
  return bytes;
}

WideString RequireKey(const CommandLine &line) {
  bool given = false;
  WideString key = LoadKey(line, &given);
  if (!given) {
    throw UsageError(
        "no key: give --key-file FILE or set the environment variable "
        "VORNELIX_KEY");
  }
  return key;
}

// The strict form of a cipher text as the encryption writes it: Base64 of a
// whole number of blocks, "=" only at the end. The plug-in reads anything
// and answers "" or wrong bytes; here each way of being wrong is named.
// Returns the number of bytes the text decodes to.
size_t CheckCipherText(const WideString &text) {
  if (text.empty()) {
    throw Failure("the cipher text is empty");
  }
  // A blank line or spaces after it, as an editor may leave them, would
  // otherwise be reported as what comes before them.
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
  const size_t length = text.size();
  size_t padding = 0;
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit == u'=') {
      ++padding;
      continue;
    }
    if (padding > 0) {
      throw Failure(
          "the cipher text has \"=\" before its end, at " +
          DescribePosition(text, i - padding) +
          "; Base64 pads only at the end, so the text was damaged or joined");
    }
    if (unit > 0x7F || !crypto::IsBase64Char(static_cast<uint8_t>(unit))) {
      throw Failure(
          "the cipher text holds " + At(text, i) +
          ", which is not a Base64 character (A-Z a-z 0-9 + / and \"=\" at the "
          "end; no line breaks or spaces inside)");
    }
  }
  if (length % 4 != 0) {
    throw Failure(
        "the cipher text is " + std::to_string(length) +
        " characters long, not a multiple of 4: it was cut short (an installer "
        "string cuts at its string size) or is not Base64");
  }
  if (padding > 2) {
    throw Failure("the cipher text ends in " + std::to_string(padding) +
                  " \"=\"; Base64 has at most two");
  }
  const size_t decoded = length / 4 * 3 - padding;
  if (decoded % crypto::kAesBlockSize != 0) {
    throw Failure("the cipher text decodes to " + std::to_string(decoded) +
                  " bytes, not a whole number of 16-byte blocks, so no "
                  "encryption made it");
  }
  return decoded;
}

// Decrypts the last block alone and checks its PKCS#7 padding in full,
// which the plug-in does not: it only reads the last byte. A wrong key
// shows here, since it turns the padding into noise.
void CheckPadding(const ByteString &base64, size_t decoded,
                  const ByteString &key) {
  const size_t tail = decoded - crypto::kAesBlockSize;
  const size_t group = tail / 3;
  const ByteString tail_text(base64.data() + 4 * group,
                             base64.size() - 4 * group);
  uint8_t buffer[crypto::kAesBlockSize + 8];
  int32_t count = 0;
  crypto::Base64Decode(tail_text, buffer, &count);
  uint8_t *block = buffer + (tail - 3 * group);
  uint8_t key_block[crypto::kAesKeySize] = {};
  for (size_t i = 0; i < key.size(); ++i) {
    key_block[i] = key[i];
  }
  const crypto::AES aes(key_block);
  aes.InvCipher(block);
  const uint8_t pad = block[crypto::kAesBlockSize - 1];
  bool valid = pad >= 1 && pad <= crypto::kAesBlockSize;
  for (size_t i = crypto::kAesBlockSize - pad;
       valid && i < crypto::kAesBlockSize; ++i) {
    valid = block[i] == pad;
  }
  if (!valid) {
    throw Failure(
        "the cipher text does not decrypt under this key: its last block "
        "does not end in PKCS#7 padding (a wrong key, or a damaged or "
        "foreign text)");
  }
}

} // namespace

WideString LoadKey(const CommandLine &line, bool *given) {
  std::string bytes, what;
  if (line.key_file_given) {
    bytes = ReadInput(line.key_file);
    what = "the key file (" + InputName(line.key_file) + ")";
  } else if (GetEnvironment("VORNELIX_KEY", &bytes)) {
    what = "VORNELIX_KEY";
  } else {
    *given = false;
    return WideString();
  }
  *given = true;
  DropTrailingNewline(&bytes);
  WideString key = DecodeUtf8(bytes, what);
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
    *text = WideString(text->data(), keep);
  }
}

void WriteResult(const CommandLine &line, const WideString &result) {
  size_t lone = 0;
  std::string bytes;
  if (line.string_size_given &&
      result.size() >= static_cast<size_t>(line.string_size)) {
    WideString cut = result;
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

int Encrypt(const CommandLine &line) {
  RefuseTwoStandardInputs(line);
  const ByteString key_bytes =
      KeyBytes(RequireKey(line), "return the text unencrypted");
  // Each stage's input is released as soon as the next exists: a 100 MiB
  // text passes through five forms on its way.
  WideString result;
  {
    ByteString cipher;
    {
      ByteString text_bytes;
      {
        const WideString text = LoadText(line, "the text");
        text_bytes = ToGbk(text, "the text",
                           "the plug-in would encrypt the empty text instead");
      }
      cipher = crypto::EncryptEcbBase64(text_bytes, key_bytes);
    }
    if (cipher.empty()) {
      throw Failure("out of memory encrypting the text");
    }
    result = encoding::GbkToWide(cipher);
  }
  // A cut cipher text can never decrypt, so it is no answer worth giving.
  if (line.string_size_given &&
      result.size() >= static_cast<size_t>(line.string_size)) {
    throw Failure(
        "the cipher text is " + std::to_string(result.size()) +
        " characters long; an installer with string size " +
        std::to_string(line.string_size) + " keeps only the first " +
        std::to_string(line.string_size - 1) +
        ", and a cut cipher text never decrypts (the text must be shorter: "
        "each 16 bytes of it in code page 936 take 24 characters, the last "
        "block padded)");
  }
  WriteResult(line, result);
  return 0;
}

int Decrypt(const CommandLine &line) {
  RefuseTwoStandardInputs(line);
  const ByteString key_bytes =
      KeyBytes(RequireKey(line), "return the cipher text unchanged");
  const std::string path = InputPath(line);
  WideString result;
  {
    ByteString plain;
    {
      ByteString base64;
      size_t decoded = 0;
      {
        std::string bytes = ReadInput(path);
        // The encryption writes one newline after the cipher text; it is
        // no part of it, so a pipe from `encrypt` to `decrypt` works.
        DropTrailingNewline(&bytes);
        WideString text =
            DecodeUtf8(bytes, "the cipher text (" + InputName(path) + ")");
        bytes = std::string();
        ApplyCut(line, &text, "the cipher text");
        decoded = CheckCipherText(text);
        base64 = encoding::WideToGbk(text);
      }
      CheckPadding(base64, decoded, key_bytes);
      plain = crypto::DecryptEcbBase64(base64, key_bytes);
      if (plain.empty() && decoded > crypto::kAesBlockSize) {
        throw Failure("out of memory decrypting the text");
      }
    }
    std::string why;
    const size_t bad = FindInvalidCp936(plain, &why);
    if (bad != kNowhere) {
      const bool nul = why.find("NUL") != std::string::npos;
      throw Failure("the decrypted bytes are not code page 936 text: at byte " +
                    std::to_string(bad) + ", " + why +
                    "; the plug-in would return " +
                    (nul ? "only the text before it" : "\"\"") +
                    " (a wrong key can give such bytes)");
    }
    result = encoding::GbkToWide(plain);
  }
  WriteResult(line, result);
  return 0;
}

int GbkToUtf8Text(const CommandLine &line) {
  const WideString text = LoadText(line, "the text");
  const WideString result = plugin::Utf8CarrierOf(text);
  if (result.empty() && !text.empty()) {
    const ByteString gbk =
        ToGbk(text, "the text", "the plug-in returns \"\" for it");
    // The carrier is the text's UTF-8 bytes read as code page 936, so it
    // fails where those bytes do not pair up as code page 936 codes.
    const ByteString utf8 = encoding::AnsiToUtf8(gbk);
    std::string why;
    const size_t bad = FindInvalidCp936(utf8, &why);
    if (bad == kNowhere) {
      throw Failure("out of memory converting the text");
    }
    // The character whose UTF-8 form holds byte `bad`: best-fit conversion
    // keeps one character for one, so it is found by counting.
    size_t starts = 0;
    for (size_t i = 0; i <= bad; ++i) {
      if ((utf8[i] & 0xC0) != 0x80) {
        ++starts;
      }
    }
    const size_t unit = UnitOfCodePoint(text, starts - 1);
    throw Failure(
        "GbkToUtf8 returns \"\" for this text: its UTF-8 bytes, read in pairs "
        "as code page 936, break at byte " +
        std::to_string(bad) + " (in " + At(text, unit) + "): " + why);
  }
  WriteResult(line, result);
  return 0;
}

int Utf8ToGbkText(const CommandLine &line) {
  const WideString carrier = LoadText(line, "the carrier");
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
    const size_t lost = FindUnconvertible(spelt);
    if (lost != kNowhere) {
      Warn(
          "the carrier's bytes spell " + At(spelt, lost) +
          ", which code page 936 cannot hold; the plug-in writes \"?\" for it");
    }
  }
  WriteResult(line, plugin::TextOfUtf8Carrier(carrier));
  return 0;
}

int UrlEncodeText(const CommandLine &line) {
  const WideString text = LoadText(line, "the text");
  ToGbk(text, "the text", "the plug-in returns \"\" for it");
  WriteResult(line, plugin::PercentEncodeText(text));
  return 0;
}

} // namespace vornelix::cli
