// The exports through a stack: for the three searches the order of the
// pops, numbers as text both ways, and the documented results for
// H = "hello"; for the other five one good and one refused call each (their
// subsystems' tests hold the detail).
#include <gtest/gtest.h>

#include <initializer_list>

#include "callers/installer_stack.h"
#include "plugin/exports.h"
#include "support/text.h"

namespace vornelix::plugin {
namespace {

struct ExportCase {
  ExportFunction function;
  // Arguments in the order the export pops them, top of the stack first;
  // null stands for an argument that is missing from the stack, which then
  // holds nothing below the arguments given.
  std::initializer_list<const char16_t *> arguments;
  const char16_t *pushed;
};

// Pushes the arguments so that the first one ends on top and calls. With
// every argument given, a sentinel lies below them and must be the node
// under the result afterwards; otherwise the result must be all that is left.
WideString CallWith(ExportFunction function,
                    std::initializer_list<const char16_t *> arguments) {
  InstallerStack stack;
  const char16_t *present[8];
  size_t count = 0;
  for (const char16_t *argument : arguments) {
    if (argument != nullptr) {
      present[count++] = argument;
    }
  }
  const bool complete = count == arguments.size();
  if (complete) {
    stack.Push(u"sentinel");
  }
  while (count > 0) {
    stack.Push(present[--count]);
  }
  stack.Call(function);
  EXPECT_EQ(stack.Depth(), complete ? 2u : 1u);
  WideString result = stack.Pop();
  if (complete) {
    EXPECT_EQ(stack.Pop(), W(u"sentinel"));
  }
  EXPECT_FALSE(stack.error_flag());
  return result;
}

TEST(SearchExportsTest, AnswerTheDocumentedCases) {
  const ExportCase cases[] = {
      {&FindCharPos, {u"hello", u"l", nullptr}, u"2"},
      {&FindCharPos, {u"hello", u"l", u"3"}, u"3"},
      {&FindCharPos, {u"hello", u"l", u"4"}, u"-1"},
      {&FindCharPos, {u"hello", u"l", u"-1"}, u"-1"},
      {&FindCharPos, {u"hello", u"lo", u"4"}, u"-1"},
      {&FindCharPos, {u"hello", u"L", nullptr}, u"-1"},
      {&FindCharPos, {u"hello", u"", u"0"}, u"0"},
      {&FindCharPos, {u"hello", u"", u"5"}, u"5"},
      {&FindCharPos, {u"hello", u"", u"6"}, u"-1"},
      {&FindCharPos, {u"hello", u"l", u"0x3"}, u"3"},
      {&FindCharPos, {u"hello", u"l", u" 3"}, u"2"}, // unreadable: 0
      {&FindCharPos, {u"abab", u"ab", nullptr}, u"0"},
      {&FindCharPos, {u"abab", u"ab", u"1"}, u"2"},
      {&FindCharPos, {nullptr, nullptr, nullptr}, u"0"},
      {&rFindCharPos, {u"hello", u"l", nullptr}, u"3"},
      {&rFindCharPos, {u"hello", u"l", u"0"}, u"3"},
      {&rFindCharPos, {u"hello", u"l", u"-4"}, u"3"},
      {&rFindCharPos, {u"hello", u"l", u"2"}, u"2"},
      {&rFindCharPos, {u"hello", u"l", u"1"}, u"-1"},
      {&rFindCharPos, {u"hello", u"l", u"100"}, u"3"},
      {&rFindCharPos, {u"hello", u"hello", u"1"}, u"0"},
      {&rFindCharPos, {u"hello", u"", nullptr}, u"5"},
      {&rFindCharPos, {u"hello", u"", u"2"}, u"2"},
      {&rFindCharPos, {u"hello", u"hello!", nullptr}, u"-1"},
      {&rFindCharPos, {u"abab", u"ab", nullptr}, u"2"},
      {&rFindCharPos, {u"abab", u"ab", u"1"}, u"0"},
      {&rFindCharPos, {u"abab", u"ab", u"2"}, u"2"},
      {&rFindCharPos, {nullptr, nullptr, nullptr}, u"0"},
      {&substr, {u"hello", u"1", u"3"}, u"ell"},
      {&substr, {u"hello", u"1", nullptr}, u"ello"},
      {&substr, {u"hello", u"1", u"0"}, u"ello"},
      {&substr, {u"hello", u"1", u"-2"}, u"ello"},
      {&substr, {u"hello", u"-3", u"2"}, u"he"},
      {&substr, {u"hello", u"2", u"100"}, u"llo"},
      {&substr, {u"hello", u"5", u"2"}, u""},
      {&substr, {u"hello", u"6", u"2"}, u""}, // beyond the end
      {&substr, {u"hello", u"0x7FFFFFFF", nullptr}, u""},
      {&substr, {nullptr, nullptr, nullptr}, u""},
      // A character outside the BMP counts two units.
      {&FindCharPos, {u"\U0001F600ab", u"a", nullptr}, u"2"},
      {&substr,
       {u"\U0001F600ab", u"1", u"2"},
       u"\xDE00"
       u"a"},
  };
  int index = 0;
  for (const ExportCase &c : cases) {
    EXPECT_EQ(CallWith(c.function, c.arguments), W(c.pushed))
        << "case " << index;
    ++index;
  }
}

// The texts stay ASCII where the ANSI code page takes part (GbkToUtf8 and
// Utf8ToGbk), so that the rows hold under 1252 and 936 alike.
// The cipher text (key "key" zero-filled to 16 bytes):
//   printf 'text' |
//     openssl enc -aes-128-ecb -K 6b657900000000000000000000000000 -base64
TEST(TextExportsTest, OneGoodAndOneRefusedCallEach) {
  const ExportCase cases[] = {
      {&GbkToUtf8, {u"Setup 1.0"}, u"Setup 1.0"},
      {&GbkToUtf8, {u"a\xD800"}, u""}, // a lone surrogate has no GBK form
      {&Utf8ToGbk, {u"Setup 1.0"}, u"Setup 1.0"},
      {&Utf8ToGbk, {u"\xDFFF"}, u""},
      {&UrlEncode, {u"a b\u4E2D&"}, u"a+b%d6%d0%26"},
      {&UrlEncode, {u"\u20AC\xD800"}, u""},
      {&AES_ECB_128_Encrypt, {u"text", u"key"}, u"FeNmNzY3EvwuaZuclbdTkw=="},
      // 17 key bytes are refused, never shortened.
      {&AES_ECB_128_Encrypt, {u"text", u"0123456789abcdefg"}, u""},
      {&AES_ECB_128_Decrypt, {u"FeNmNzY3EvwuaZuclbdTkw==", u"key"}, u"text"},
      // Not a multiple of four characters: no encryption wrote it.
      {&AES_ECB_128_Decrypt, {u"FeNmNzY3EvwuaZuclbdTkw=", u"key"}, u""},
  };
  int index = 0;
  for (const ExportCase &c : cases) {
    EXPECT_EQ(CallWith(c.function, c.arguments), W(c.pushed))
        << "case " << index;
    ++index;
  }
}

} // namespace
} // namespace vornelix::plugin
