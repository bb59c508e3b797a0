// The exports through a stack: substr's cut by units; for the other five
// one good and one refused call each (their subsystems' tests and the
// installer cases hold the detail).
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

// The search exports' documented results are the installer cases
// (tests/installer/search.nsi), which run through the host tool as well;
// here only what an installer script cannot state: a piece that begins with
// the second unit of a surrogate pair.
TEST(SearchExportsTest, SubstrCutsUnitsNotCharacters) {
  const char16_t low_half_then_a[] = {0xDE00, u'a', 0};
  EXPECT_EQ(CallWith(&substr, {u"\U0001F600ab", u"1", u"2"}),
            W(low_half_then_a));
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
