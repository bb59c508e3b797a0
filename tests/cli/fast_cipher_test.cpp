// The tool's one-pass encrypt and decrypt against the plain path they
// stand in for: the same bytes wherever they answer, and an answer exactly
// where the plain path has nothing to refuse or warn about.
#include "fast_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "crypto/ecb.h"
#include "diagnose.h"
#include "encoding/codepage.h"
#include "errors.h"
#include "platform/host/cp936_table.h"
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

// What `encrypt` gives on its plain path, or false where it fails or warns.
bool PlainEncrypt(const std::string &utf8, std::string *base64) {
  WideString text;
  try {
    text = DecodeUtf8(utf8, "the text");
  } catch (const Failure &) {
    return false;
  }
  if (FindNul(text) != kNowhere) {
    return false;
  }
  const Result<ByteString> gbk = encoding::WideToGbk(text);
  if (!gbk.ok() || FindBestFit(text, gbk.value) != kNowhere) {
    return false;
  }
  const Result<ByteString> cipher = crypto::EncryptEcbBase64(gbk.value, Key());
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
  const Result<WideString> text = encoding::GbkToWide(plain.value);
  if (!text.ok()) {
    return false;
  }
  size_t lone = 0;
  *utf8 = EncodeUtf8(text.value, &lone);
  return lone == 0;
}

void ExpectEncryptAgrees(const std::string &utf8) {
  std::string plain, fast;
  const bool plain_answers = PlainEncrypt(utf8, &plain);
  EXPECT_EQ(FastEncrypt(utf8, Key(), &fast), plain_answers);
  if (plain_answers) {
    EXPECT_EQ(fast, plain);
  }
}

void ExpectDecryptAgrees(const std::string &base64) {
  std::string plain, fast;
  const bool plain_answers = PlainDecrypt(base64, &plain);
  EXPECT_EQ(FastDecrypt(base64, Key(), &fast), plain_answers);
  if (plain_answers) {
    EXPECT_EQ(fast, plain);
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

// Texts around what the one-pass loops treat apart: ASCII in words of
// eight, each UTF-8 length, single bytes beyond ASCII (U+20AC is 0x80),
// pieces longer than the loops' buffers with characters across their ends,
// and each thing the plain path refuses or warns about.
const std::vector<std::string> &Texts() {
  static const std::vector<std::string> texts = {
      "",
      "a",
      "exactly8",
      "The quick brown fox\njumps over the lazy dog\r\n",
      "\xE4\xB8\xAD\xE6\x96\x87",              // two CJK ideographs
      "caf\xC3\xA9 \xC2\xB7 \xE2\x82\xAC 100", // U+00E9, U+00B7, U+20AC
      Repeat("\xE4\xB8\xAD", 40000),           // pieces cut inside none
      "a" + Repeat("\xE4\xB8\xAD", 30000) + Repeat("word ", 20000),
      Repeat("abc\xE6\x96\x87 ", 12000),
      Repeat("x", 49151) + "\xE2\x82\xAC" + Repeat("y", 100),
      "nul\0inside" + std::string(1, '\0'),
      std::string("tail\0", 5),
      "\xF0\x9F\x98\x80 four bytes", // beyond U+FFFF
      "\xE0\xB8\x81",                // U+0E01: no code
      BestFitCharacter() + " best fit",
      "\xC0\x80 overlong",
      "\xED\xA0\x80 surrogate",
      "cut \xE4\xB8",
      "lone \x80 continuation",
      "\xFF",
      Repeat("ok ", 20000) + "\xE4\xB8",
  };
  return texts;
}

TEST(FastCipher, EncryptAgreesWithThePlainPath) {
  for (const std::string &text : Texts()) {
    SCOPED_TRACE(text.substr(0, 40));
    ExpectEncryptAgrees(text);
  }
}

// The encryption in parts: texts whose code page 936 form ends on each side
// of a 48-byte group, split into every number of parts the tool takes and
// more, with the ranges' ends falling inside characters, at the ends of
// groups and beyond the text (more parts than bytes). The bytes and the
// refusals must be those of the plain path whatever the split.
TEST(FastCipher, EncryptInPartsAgreesWithThePlainPath) {
  std::vector<std::string> texts;
  const size_t lengths[] = {0,  1,  15,  16,  17,  47,    48,    49,    95,
                            96, 97, 191, 192, 193, 49151, 49152, 49153, 98353};
  for (const size_t length : lengths) {
    texts.push_back(Repeat("q", length));
    // Three bytes of UTF-8 give two of code page 936, so the splits fall
    // inside characters and the groups' ends elsewhere than the text's.
    texts.push_back(Repeat("\xE4\xB8\xAD", length / 2) +
                    Repeat("q", length % 2));
    texts.push_back(Repeat("a\xE6\x96\x87", length / 3));
  }
  // A refusal in the first, a middle and the last part, and one that only
  // a part's start or end meets.
  const std::string filler = Repeat("\xE4\xB8\xAD word ", 600);
  for (const std::string &bad :
       {std::string("\xE0\xB8\x81"), std::string(1, '\0'), std::string("\x80"),
        std::string("\xE4\xB8"), BestFitCharacter()}) {
    texts.push_back(bad + filler);
    texts.push_back(filler + bad + filler);
    texts.push_back(filler + bad);
  }
  texts.push_back("\xE4" + Repeat("\x80", 60000)); // continuations only
  for (const std::string &text : texts) {
    std::string plain;
    const bool plain_answers = PlainEncrypt(text, &plain);
    for (const size_t parts :
         {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{7}, size_t{64}}) {
      SCOPED_TRACE(text.substr(0, 20) + " of " + std::to_string(text.size()) +
                   " bytes in " + std::to_string(parts) + " parts");
      std::string fast = "stale";
      ASSERT_EQ(FastEncrypt(text, Key(), &fast, parts), plain_answers);
      if (plain_answers) {
        ASSERT_EQ(fast, plain);
      }
    }
  }
}

// Large texts take several parts where the machine has the cores; a small
// one never pays for a thread.
TEST(FastCipher, EncryptPartsGrowWithTheText) {
  EXPECT_EQ(EncryptParts(0), 1u);
  EXPECT_EQ(EncryptParts(1000), 1u);
  const size_t large = EncryptParts(size_t{1} << 26);
  EXPECT_GE(large, 1u);
  EXPECT_LE(large, 4u);
  EXPECT_EQ(large,
            std::thread::hardware_concurrency() >= 2
                ? std::min<size_t>(std::thread::hardware_concurrency(), 4)
                : 1u);
}

// Plaintext bytes of every kind the plain path's decoding meets, encrypted
// as they are, and cipher texts that are damaged or foreign.
TEST(FastCipher, DecryptAgreesWithThePlainPath) {
  std::vector<std::string> plains = {
      "",
      "plain ASCII",
      "\xD6\xD0\xCE\xC4 and \x80",       // two codes and U+20AC
      "a" + Repeat("\xD6\xD0", 30000),   // a code across a piece's end
      Repeat("\xD6\xD0", 24576) + "end", // the piece's end between codes
      std::string("nul\0", 4),
      "\xFF", // no character
      "ends in a lead \x81",
      "\x81\x20 bad trail",
      "\xA2\xA0 undefined",
      Repeat("z", 49152) + "\x81",
  };
  std::vector<std::string> ciphers;
  for (const std::string &plain : plains) {
    ciphers.push_back(
        StringOf(crypto::EncryptEcbBase64(BytesOf(plain), Key()).value));
  }
  const std::string good = ciphers[2];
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
          StringOf(crypto::EncryptEcbBase64(BytesOf(Repeat("long ", 30000)),
                                            BytesOf("other"))
                       .value),
      });
  for (const std::string &cipher : ciphers) {
    SCOPED_TRACE(cipher.substr(0, 40));
    ExpectDecryptAgrees(cipher);
  }
}

// Random texts from pieces of every kind, and their cipher texts, damaged
// now and then: the two paths must agree on each.
TEST(FastCipher, RandomTextsAgree) {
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
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = random() % 40;
    const bool clean = random() % 2 == 0;
    for (size_t i = 0; i < length; ++i) {
      text += pieces[random() % (clean ? 6 : pieces.size())];
    }
    SCOPED_TRACE(text);
    ExpectEncryptAgrees(text);
    std::string cipher;
    if (FastEncrypt(text, Key(), &cipher)) {
      if (random() % 4 == 0 && !cipher.empty()) {
        cipher[random() % cipher.size()] = "A+=/ -"[random() % 6];
      }
      ExpectDecryptAgrees(cipher);
    }
  }
}

} // namespace
} // namespace vornelix::cli
