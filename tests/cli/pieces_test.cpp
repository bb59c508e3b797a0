// The tool's commands in pieces against the whole-text path they stand in
// for: the same bytes wherever they answer, and an answer exactly where the
// whole-text path has nothing to refuse or warn about.
#include "pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/result.h"
#include "crypto/ecb.h"
#include "diagnose.h"
#include "encoding/codepage.h"
#include "errors.h"
#include "platform/host/cp936_table.h"
#include "plugin/export_work.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

const ByteString &Key() {
  static const ByteString key(reinterpret_cast<const uint8_t *>("k\xD6\xD0y"),
                              4);
  return key;
}

ByteString BytesOf(const std::string &text) {
  return ByteString(reinterpret_cast<const uint8_t *>(text.data()),
                    text.size());
}

std::string StringOf(const ByteString &bytes) {
  return std::string(reinterpret_cast<const char *>(bytes.data()),
                     bytes.size());
}

// The code page 936 form of UTF-8 `utf8` as the whole-text path takes it,
// or false where that path fails or warns.
bool PlainGbk(const std::string &utf8, ByteString *gbk) {
  WideString text;
  try {
    text = DecodeUtf8(utf8, "the text");
  } catch (const Failure &) {
    return false;
  }
  if (FindNul(text) != kNowhere) {
    return false;
  }
  Result<ByteString> bytes = encoding::WideToGbk(text);
  if (!bytes.ok() || FindBestFit(text, bytes.value) != kNowhere) {
    return false;
  }
  *gbk = bytes.value;
  return true;
}

// The UTF-8 form of code page 936 `bytes`, or false where they are not
// code page 936 text.
bool PlainText(const ByteString &bytes, std::string *utf8) {
  const Result<WideString> text = encoding::GbkToWide(bytes);
  size_t lone = 0;
  *utf8 = EncodeUtf8(text.value, &lone);
  return text.ok() && lone == 0;
}

// What `encrypt` gives on its whole-text path, or false where it fails or
// warns.
bool PlainEncrypt(const std::string &utf8, std::string *base64) {
  ByteString gbk;
  if (!PlainGbk(utf8, &gbk)) {
    return false;
  }
  const Result<ByteString> cipher = crypto::EncryptEcbBase64(gbk, Key());
  EXPECT_TRUE(cipher.ok());
  *base64 = StringOf(cipher.value);
  return true;
}

// What `decrypt` gives on its plain path for an ASCII cipher text, or false
// where it fails or warns.
bool PlainDecrypt(const std::string &base64, std::string *utf8) {
  const Result<ByteString> plain =
      crypto::DecryptEcbBase64(BytesOf(base64), Key());
  if (!plain.ok()) {
    return false;
  }
  for (size_t i = 0; i < plain.value.size(); ++i) {
    if (plain.value[i] == 0) {
      return false;
    }
  }
  return PlainText(plain.value, utf8);
}

bool PlainUrlEncode(const std::string &utf8, std::string *encoded) {
  ByteString gbk;
  if (!PlainGbk(utf8, &gbk)) {
    return false;
  }
  *encoded = StringOf(plugin::UrlEncodeWork(gbk));
  return true;
}

bool PlainGbkToUtf8(const std::string &utf8, std::string *result) {
  ByteString gbk;
  return PlainGbk(utf8, &gbk) && PlainText(plugin::GbkToUtf8Work(gbk), result);
}

// Utf8ToGbkText warns where the carrier's bytes are not UTF-8 or spell a
// character code page 936 cannot hold.
bool PlainUtf8ToGbk(const std::string &utf8, std::string *result) {
  ByteString gbk;
  if (!PlainGbk(utf8, &gbk) ||
      FindInvalidUtf8(gbk.data(), gbk.size()) != std::string::npos ||
      !encoding::WideToGbk(DecodeUtf8(StringOf(gbk), "the carrier")).ok()) {
    return false;
  }
  return PlainText(plugin::Utf8ToGbkWork(gbk), result);
}

using InPieces = bool (*)(const std::string &, std::string *);
struct TextCommand {
  const char *name;
  InPieces pieces;
  InPieces plain;
};

bool EncryptWithKey(const std::string &text, std::string *out) {
  return EncryptInPieces(text, Key(), out);
}

const TextCommand kTextCommands[] = {
    {"encrypt", EncryptWithKey, PlainEncrypt},
    {"url-encode", UrlEncodeInPieces, PlainUrlEncode},
    {"gbk-to-utf8", GbkToUtf8InPieces, PlainGbkToUtf8},
    {"utf8-to-gbk", Utf8ToGbkInPieces, PlainUtf8ToGbk},
};

void ExpectAgrees(const TextCommand &command, const std::string &text) {
  std::string plain, pieces = "stale";
  const bool plain_answers = command.plain(text, &plain);
  ASSERT_EQ(command.pieces(text, &pieces), plain_answers) << command.name;
  if (plain_answers) {
    ASSERT_EQ(pieces, plain) << command.name;
  } else {
    ASSERT_EQ(pieces, "") << command.name;
  }
}

void ExpectDecryptAgrees(const std::string &base64) {
  std::string plain, pieces = "stale";
  const bool plain_answers = PlainDecrypt(base64, &plain);
  ASSERT_EQ(DecryptInPieces(base64, Key(), &pieces), plain_answers);
  if (plain_answers) {
    ASSERT_EQ(pieces, plain);
  }
}

std::string Repeat(const std::string &piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// A best-fit substitute of the code page, in UTF-8.
std::string BestFitCharacter() {
  WideString unit(&platform::cp936::kBestFit[0].unit, 1);
  size_t lone = 0;
  return EncodeUtf8(unit, &lone);
}

// Texts around what the pieces treat apart: each UTF-8 length, single
// bytes beyond ASCII (U+20AC is 0x80), characters across a piece's end
// (64 KiB) and across the cipher's 48-byte runs, long runs with no byte
// below 0x40 (which the conversions do not cut), and each thing the
// whole-text path refuses or warns about, in the first piece and a later
// one.
std::vector<std::string> Texts() {
  const std::string piece_end = Repeat("x", 65535);
  std::vector<std::string> texts = {
      "",
      "a",
      "The quick brown fox\njumps over the lazy dog\r\n",
      "\xE4\xB8\xAD\xE6\x96\x87",              // two CJK ideographs
      "caf\xC3\xA9 \xC2\xB7 \xE2\x82\xAC 100", // U+00E9, U+00B7, U+20AC
      Repeat("\xE4\xB8\xAD", 40000),           // no byte below 0x40
      "a" + Repeat("\xE4\xB8\xAD", 30000) + Repeat("word ", 20000),
      Repeat("abc\xE6\x96\x87 ", 12000),
      piece_end + "\xE2\x82\xAC" + Repeat("y", 100),
      piece_end + "x\xE4\xB8\xAD" + Repeat(" y", 100),
      Repeat("x", 65534) + "\xC3\xA9 " + Repeat("y", 100),
      Repeat("q", 65536 + 47),
      Repeat("q", 65536 + 48),
      Repeat("\xE4\xB8\xAD ", 16384) + Repeat("\xE6\x96\x87", 40000),
      "\xE4" + Repeat("\x80", 60000), // continuations only
  };
  const std::string filler = Repeat("\xE4\xB8\xAD word ", 15000);
  for (const std::string &bad :
       {std::string("nul\0inside", 10), std::string("\xF0\x9F\x98\x80"),
        std::string("\xE0\xB8\x81"), BestFitCharacter(),
        std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
        std::string("\xE4\xB8"), std::string("\x80"), std::string("\xFF"),
        std::string("\xD6\xD0")}) { // Latin-1 bytes of a code page 936 code
    texts.push_back(bad);
    texts.push_back(bad + " after");
    texts.push_back(filler + bad + filler);
    texts.push_back(filler + bad);
  }
  return texts;
}

TEST(Pieces, TextCommandsAgreeWithTheWholeTextPath) {
  const std::vector<std::string> texts = Texts();
  for (const TextCommand &command : kTextCommands) {
    for (const std::string &text : texts) {
      SCOPED_TRACE(text.substr(0, 40) + " of " + std::to_string(text.size()) +
                   " bytes");
      ExpectAgrees(command, text);
    }
  }
}

// The carrier of a text whose UTF-8 bytes are code page 936 text: what
// gbk-to-utf8 gives, which utf8-to-gbk reads back, across pieces.
TEST(Pieces, CarriersAgreeWithTheWholeTextPath) {
  // U+4E2D and U+6587 in UTF-8 are E4 B8 AD and E6 96 87: E4 B8, AD E6,
  // 96 87 pair up as code page 936 codes.
  const std::string text = Repeat("\xE4\xB8\xAD\xE6\x96\x87 ab;", 20000);
  std::string carrier;
  ASSERT_TRUE(PlainGbkToUtf8(text, &carrier));
  ExpectAgrees(kTextCommands[2], text);
  ExpectAgrees(kTextCommands[3], carrier);
}

// Plaintext bytes of every kind the whole-text path's decoding meets,
// encrypted as they are, and cipher texts that are damaged or foreign, in
// the first piece (48 KiB of plaintext) and a later one.
TEST(Pieces, DecryptAgreesWithTheWholeTextPath) {
  const std::string long_run = Repeat("z", 60000);
  std::vector<std::string> plains = {
      "",
      "plain ASCII",
      "\xD6\xD0\xCE\xC4 and \x80",         // two codes and U+20AC
      "a" + Repeat("\xD6\xD0", 30000),     // a code across a piece's end
      Repeat("\xD6\xD0", 24576) + "end",   // the piece's end between codes
      Repeat("z", 49151) + "\xD6\xD0 end", // a code across it, from ASCII
      Repeat("z", 49151) + "\x81",         // a lead byte at the end
      Repeat("\x80", 100000),
      std::string("nul\0", 4),
      long_run + std::string("nul\0", 4) + long_run,
      "\xFF", // no character
      long_run + "\xFF" + long_run,
      "ends in a lead \x81",
      "\x81\x20 bad trail",
      long_run + "\x81\x20 bad trail",
      "\xA2\xA0 undefined",
  };
  std::vector<std::string> ciphers;
  for (const std::string &plain : plains) {
    ciphers.push_back(
        StringOf(crypto::EncryptEcbBase64(BytesOf(plain), Key()).value));
  }
  const std::string good = ciphers[2];
  const std::string long_good = ciphers[3];
  ciphers.insert(
      ciphers.end(),
      {
          "",
          good.substr(0, good.size() - 1),          // cut short
          good.substr(0, 4) + "=" + good.substr(5), // "=" inside
          good.substr(0, 6) + "-" + good.substr(7), // foreign character
          good + "    ",                            // trailing blanks
          good + "AAAA",                            // not whole blocks
          "AAAAAAAAAAAAAAAAAAAAAA==",               // a wrong key's padding
          long_good.substr(0, 70000) + "=" + long_good.substr(70001),
          long_good.substr(0, 65536) + "\xC3\xA9" + long_good.substr(65538),
          long_good.substr(0, 65536 - 2) + "==" + long_good.substr(65536),
          StringOf(crypto::EncryptEcbBase64(BytesOf(Repeat("long ", 30000)),
                                            BytesOf("other"))
                       .value),
      });
  for (const std::string &cipher : ciphers) {
    SCOPED_TRACE(cipher.substr(0, 40) + " of " + std::to_string(cipher.size()) +
                 " characters");
    ExpectDecryptAgrees(cipher);
  }
}

// Random texts from pieces of every kind, and their cipher texts, damaged
// now and then: the two paths must agree on each.
TEST(Pieces, RandomTextsAgree) {
  const std::vector<std::string> pieces = {"a",
                                           "Zz09 ",
                                           "\n",
                                           "\xE4\xB8\xAD",
                                           "\xE2\x82\xAC",
                                           "\xC3\xA9",
                                           "\xEF\xBF\xBD",
                                           "\xE0\xB8\x81",
                                           BestFitCharacter(),
                                           std::string(1, '\0'),
                                           "\xC3",
                                           "\x80",
                                           "\xF0\x9F\x98\x80",
                                           "\xEE\x80\x80"};
  std::mt19937 random(20240601);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const size_t length = random() % 40;
    const bool clean = random() % 2 == 0;
    for (size_t i = 0; i < length; ++i) {
      text += pieces[random() % (clean ? 6 : pieces.size())];
    }
    SCOPED_TRACE(text);
    for (const TextCommand &command : kTextCommands) {
      ExpectAgrees(command, text);
    }
    std::string cipher;
    if (EncryptInPieces(text, Key(), &cipher)) {
      if (random() % 4 == 0 && !cipher.empty()) {
        cipher[random() % cipher.size()] = "A+=/ -"[random() % 6];
      }
      ExpectDecryptAgrees(cipher);
    }
  }
}

} // namespace
} // namespace vornelix::cli
