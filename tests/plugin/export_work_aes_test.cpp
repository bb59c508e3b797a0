// Proves the work of the two cipher exports (EncryptWork, DecryptWork) as
// a Unicode installer sees it: code page 936 on the way in and out, the
// empty-key pass-through, the 16-byte key limit counted in code page 936 bytes,
// keys and texts without a code page 936 form refused, and every refusal
// showing as "".
#include "plugin/export_work.h"

#include <gtest/gtest.h>

#include <string>

#include "support/text.h"
#include "support/work_on_text.h"

namespace vornelix::plugin {
namespace {

WideString EncryptText(const WideString &text, const WideString &key) {
  return test::OnText(EncryptWork, text, key);
}
WideString DecryptText(const WideString &base64, const WideString &key) {
  return test::OnText(DecryptWork, base64, key);
}

// U+4E2D and U+6587 are two bytes each in code page 936 (D6D0, CEC4).
const char16_t kZhong = u'\u4e2d';
const char16_t kWen = u'\u6587';

WideString Chinese(size_t count) {
  WideString text;
  for (size_t i = 0; i < count; ++i)
    text.Append(i % 2 == 0 ? kZhong : kWen);
  return text;
}

WideString Concat(const WideString &a, const WideString &b) {
  WideString text = a;
  text.Append(b.data(), b.size());
  return text;
}

// A lone surrogate has no code page 936 form, so its text converts to no
// bytes at all.
const WideString kNotInCodePage = W(u"ab\xd800z");

TEST(CipherTextWorkTest, KnownAnswers) {
  // printf Hello | openssl enc -aes-128-ecb -a -A -K 6b6579 (zero-padded)
  EXPECT_EQ(EncryptText(W(u"Hello"), W(u"key")),
            W(u"9klyKaoEyNoLv7e47S2mTA=="));
  EXPECT_EQ(DecryptText(W(u"9klyKaoEyNoLv7e47S2mTA=="), W(u"key")),
            W(u"Hello"));
  // The same over the GBK bytes: text d6d0cec4cec4b1be, key c3dcd4bf.
  const WideString text = W(u"\u4e2d\u6587\u6587\u672c");
  const WideString key = W(u"\u5bc6\u94a5");
  EXPECT_EQ(EncryptText(text, key), W(u"Dm4GCUp9v62kHIy4Q89FJg=="));
  EXPECT_EQ(DecryptText(W(u"Dm4GCUp9v62kHIy4Q89FJg=="), key), text);
}

TEST(CipherTextWorkTest, LengthsOfTheBase64Text) {
  const WideString key = W(u"k");
  struct Row {
    WideString text;
    size_t length;
  };
  const Row rows[] = {
      {W(u""), 24},
      {Repeat(u'a', 15), 24},
      {Repeat(u'a', 16), 44},
      {Chinese(7), 24}, // 14 bytes
      {Chinese(8), 44}, // 16 bytes
      {Repeat(u'a', 751), 1004},
      {Repeat(u'a', 752), 1024},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text.size());
    const WideString base64 = EncryptText(row.text, key);
    EXPECT_EQ(base64.size(), row.length);
    for (size_t i = 0; i < base64.size(); ++i) {
      const char16_t c = base64[i];
      ASSERT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                  (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' ||
                  c == u'=')
          << Printable(base64);
    }
    EXPECT_EQ(DecryptText(base64, key), row.text);
  }
}

TEST(CipherTextWorkTest, RoundTrips) {
  const WideString texts[] = {
      W(u"x"), W(u"plain ASCII with spaces and symbols !@#$%^&*()"),
      Concat(W(u"mixed "), Chinese(11)), Chinese(40), Repeat(u'z', 300)};
  const WideString keys[] = {W(u"1"), W(u"0123456789abcdef"), Chinese(8),
                             Concat(Chinese(7), W(u"ab"))};
  for (const WideString &text : texts) {
    for (const WideString &key : keys) {
      SCOPED_TRACE(Printable(text) + " / " + Printable(key));
      EXPECT_EQ(DecryptText(EncryptText(text, key), key), text);
    }
  }
}

TEST(CipherTextWorkTest, EmptyKeyPassesTheDataThrough) {
  const WideString key = W(u"");
  EXPECT_EQ(EncryptText(W(u"plain text"), key), W(u"plain text"));
  EXPECT_EQ(DecryptText(W(u"9klyKaoEyNoLv7e47S2mTA=="), key),
            W(u"9klyKaoEyNoLv7e47S2mTA=="));
  EXPECT_EQ(EncryptText(Chinese(3), key), Chinese(3));
  // The data's own trip through the code page fails: "".
  EXPECT_EQ(EncryptText(kNotInCodePage, key), W(u""));
  EXPECT_EQ(DecryptText(kNotInCodePage, key), W(u""));
}

// Regression: a key without a code page 936 form was taken for no key, so
// the text came back in the clear (and a cipher text unchanged) while the
// script believed it encrypted; a text without one was encrypted as the
// empty text, a real-looking cipher text of nothing. Both are refused now.
TEST(CipherTextWorkTest, KeyOrTextWithoutGbkFormIsRefused) {
  const WideString emoji_key = W(u"k😀");
  const WideString emoji_text = W(u"a😀");
  const WideString cipher = EncryptText(W(u"plain text"), W(u"key"));
  const struct {
    const char *label;
    WideString data, key;
  } rows[] = {
      {"key with a character outside the BMP", W(u"plain text"), emoji_key},
      {"key with a lone surrogate", W(u"plain text"), kNotInCodePage},
      {"text outside the BMP", emoji_text, W(u"key")},
      {"text with a lone surrogate", kNotInCodePage, W(u"key")},
      {"both", emoji_text, emoji_key},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(EncryptText(row.data, row.key), W(u""));
    // Decryption refuses such a key too, even of a real cipher text.
    EXPECT_EQ(DecryptText(row.data, row.key), W(u""));
  }
  EXPECT_EQ(DecryptText(cipher, emoji_key), W(u""));
  EXPECT_EQ(DecryptText(cipher, W(u"key")), W(u"plain text"));
}

TEST(CipherTextWorkTest, KeyLimitCountsCodePageBytes) {
  struct Row {
    const char *label;
    WideString key;
    bool accepted;
  };
  const Row rows[] = {
      {"16 ASCII", Repeat(u'k', 16), true},
      {"17 ASCII", Repeat(u'k', 17), false},
      {"8 Chinese", Chinese(8), true},
      {"9 Chinese", Chinese(9), false},
      {"7 Chinese + 2 ASCII", Concat(Chinese(7), W(u"ab")), true},
      {"7 Chinese + 3 ASCII", Concat(Chinese(7), W(u"abc")), false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    const WideString base64 = EncryptText(W(u"text"), row.key);
    if (row.accepted) {
      EXPECT_EQ(base64.size(), 24u);
      EXPECT_EQ(DecryptText(base64, row.key), W(u"text"));
    } else {
      EXPECT_EQ(base64, W(u""));
      // Refused for decryption as well, whatever the text.
      EXPECT_EQ(DecryptText(EncryptText(W(u"text"), W(u"k")), row.key), W(u""));
    }
  }
}

TEST(CipherTextWorkTest, RefusalsGiveTheEmptyString) {
  const WideString key = W(u"key");
  const WideString valid = EncryptText(W(u"some text"), key);
  ASSERT_EQ(valid.size(), 24u);
  const WideString cases[] = {
      W(u""),                                           // empty text
      WideString(valid.data(), 23),                     // not a multiple of 4
      Concat(valid, W(u"A")),                           // same
      kNotInCodePage,                                   // no bytes
      Concat(WideString(valid.data(), 20), W(u"====")), // 15 bytes decoded
      // Counted in code page 936 bytes: 24 units but 25 bytes.
      Concat(WideString(valid.data(), 23), W(u"\u4e2d")),
      // 24 bytes, but decoding stops at the first GBK byte: 15 bytes.
      Concat(WideString(valid.data(), 20), W(u"\u4e2d\u4e2d")),
  };
  for (const WideString &text : cases) {
    SCOPED_TRACE(Printable(text));
    EXPECT_EQ(DecryptText(text, key), W(u""));
  }
}

TEST(CipherTextWorkTest, WrongKeyGivesOtherTextOrNothing) {
  const WideString base64 =
      EncryptText(W(u"a secret of some length"), W(u"right"));
  const WideString wrong = DecryptText(base64, W(u"wrong"));
  EXPECT_NE(wrong, W(u"a secret of some length"));
}

} // namespace
} // namespace vornelix::plugin
