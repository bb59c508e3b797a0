// The ANSI frame and exports against a byte stack built the way an
// installer without Unicode builds it, under code page 936 (the host, and
// wine with LC_ALL=zh_CN.UTF-8), 1252 (LC_ALL=en_US.UTF-8) and UTF-8, 65001
// (LC_ALL=hi_IN.UTF-8).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include "test_platform/test_heap.h"
#endif
#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "platform/code_page_test_util.h"
#include "plugin/ansi_exports.h"
#include "plugin/ansi_frame.h"
#include "support/text.h"

namespace vornelix::plugin {
namespace {

using test::HexBytes;

ByteString B(const char *ascii) {
  return ByteString(reinterpret_cast<const uint8_t *>(ascii),
                    std::strlen(ascii));
}

ByteString Concat(ByteString a, const ByteString &b) {
  a.Append(b.data(), b.size());
  return a;
}

ByteString RepeatByte(uint8_t byte, size_t count) {
  ByteString bytes;
  for (size_t i = 0; i < count; ++i) {
    bytes.Append(byte);
  }
  return bytes;
}

// Two texts and a number as the searches pop them, pushed back as
// "first|second|number" in the frame's own bytes.
void VORNELIX_CDECL ProbeExport VORNELIX_EXPORT_PARAMETERS(char) {
  AnsiFrame frame(string_size, stack_top, extra);
  if (!frame.ok()) {
    return;
  }
  ByteString first = frame.PopNative();
  const ByteString second = frame.PopNative();
  const std::string number = std::to_string(frame.PopNumber());
  first.Append('|');
  first.Append(second.data(), second.size());
  first.Append('|');
  first.Append(reinterpret_cast<const uint8_t *>(number.data()), number.size());
  frame.PushNative(first);
}

// Pops a text as code page 936 bytes and pushes them as hex, "D6 D0 41",
// or "lost" when the frame could not read it.
void VORNELIX_CDECL GbkExport VORNELIX_EXPORT_PARAMETERS(char) {
  AnsiFrame frame(string_size, stack_top, extra);
  if (!frame.ok()) {
    return;
  }
  const ByteString gbk = frame.PopGbk();
  if (frame.lost_argument()) {
    frame.PushNative(B("lost"));
    return;
  }
  std::string hex;
  for (size_t i = 0; i < gbk.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", i == 0 ? "" : " ",
                  static_cast<unsigned>(gbk[i]));
    hex += byte;
  }
  frame.PushNative(B(hex.c_str()));
}

// Pushes fixed code page 936 bytes through PushGbk.
const ByteString *g_gbk_to_push = nullptr;
void VORNELIX_CDECL PushGbkExport VORNELIX_EXPORT_PARAMETERS(char) {
  AnsiFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    frame.PushGbk(ByteString(*g_gbk_to_push));
  }
}

class AnsiFrameTest : public test::AnsiCodePageTest {
protected:
#if !defined(_WIN32)
  void TearDown() override {
    test::FailNodeAllocations(0, 0);
  }
#endif
  bool cp936() const {
    return code_page_ == 936;
  }
};

TEST_F(AnsiFrameTest, PopsTopFirstAndLeavesResultOnTheNodeBelowTheArguments) {
  AnsiInstallerStack stack;
  stack.Push(B("sentinel"));
  AnsiStackNode *sentinel = stack.Top();
  stack.Push(B("0x1F"));
  stack.Push(HexBytes("D6 D0 5C"));
  stack.Push(B("haystack"));

  stack.Call(&ProbeExport);

  EXPECT_EQ(stack.Depth(), 2u);
  ASSERT_NE(stack.Top(), nullptr);
  EXPECT_EQ(stack.Top()->next, sentinel);
  EXPECT_EQ(stack.Pop(),
            Concat(Concat(B("haystack|"), HexBytes("D6 D0 5C")), B("|31")));
  EXPECT_EQ(stack.Pop(), B("sentinel"));
  EXPECT_FALSE(stack.error_flag());
}

TEST_F(AnsiFrameTest, MissingArgumentsReadAsEmptyAndZero) {
  AnsiInstallerStack stack;
  stack.Push(B("only"));
  stack.Call(&ProbeExport);
  EXPECT_EQ(stack.Pop(), B("only||0"));
  EXPECT_EQ(stack.Depth(), 0u);

  // Every export on an empty stack: one result, an index's that of "" in
  // "".
  for (const AnsiExportEntry &entry : kAnsiExports) {
    AnsiInstallerStack empty;
    empty.Call(entry.function);
    ASSERT_EQ(empty.Depth(), 1u) << entry.name;
    const bool index = entry.facts->pushes == ValueKind::kNumber;
    EXPECT_EQ(empty.Pop(), B(index ? "0" : "")) << entry.name;
    EXPECT_FALSE(empty.error_flag()) << entry.name;
  }
  EXPECT_EQ(FindAnsiExport("substr"), kAnsiExports[7].function);
  EXPECT_EQ(FindAnsiExport("Substr"), nullptr);
}

TEST_F(AnsiFrameTest, NullStackTopCellPopsAndPushesNothing) {
  AnsiInstallerStack stack;
  stack.Push(B("untouched"));
  for (const AnsiExportEntry &entry : kAnsiExports) {
    stack.CallWithoutStack(entry.function);
  }
  EXPECT_EQ(stack.Depth(), 1u);
  EXPECT_EQ(stack.Pop(), B("untouched"));
  EXPECT_FALSE(stack.error_flag());
}

TEST_F(AnsiFrameTest, WorkBufferThatCannotBeHadRaisesErrorFlagAndKeepsStack) {
  // The Unicode plug-in's limits, so both take the same string sizes.
  const int32_t sizes[] = {0, -1, INT32_MIN, 0x40000000, INT32_MAX};
  for (int32_t size : sizes) {
    AnsiInstallerStack stack;
    stack.Push(B("b"));
    stack.Push(B("a"));
    AnsiStackNode *top = stack.Top();
    stack.Call(&ProbeExport, size);
    EXPECT_TRUE(stack.error_flag()) << "string size " << size;
    EXPECT_EQ(stack.Top(), top) << "string size " << size;
    EXPECT_EQ(stack.Depth(), 2u) << "string size " << size;
  }
#if !defined(_WIN32)
  AnsiInstallerStack stack;
  stack.Push(B("a"));
  test::FailNodeAllocations(0, 1);
  stack.Call(&ProbeExport);
  EXPECT_TRUE(stack.error_flag());
  EXPECT_EQ(stack.Pop(), B("a"));
  // The test stack itself: a node it cannot have is refused, an empty
  // stack pops "".
  test::FailNodeAllocations(0, 1);
  EXPECT_FALSE(stack.Push(B("b")));
  EXPECT_EQ(stack.Depth(), 0u);
  EXPECT_EQ(stack.Pop(), B(""));
#endif
}

// Strings are cut to string size - 1 bytes, and a character that the cut
// would split goes whole: a two-byte one under 936 (a lead byte and any
// byte after it), a UTF-8 sequence of up to four bytes under 65001.
TEST_F(AnsiFrameTest, CutsToStringSizeMinusOneBytesWithoutSplittingCharacters) {
  const ByteString six = B("abcdef");
  const struct {
    const char *label;
    ByteString text;
    ByteString kept936, kept1252, kept65001;
  } rows[] = {
      {"a character across the cut", Concat(six, HexBytes("D6 D0")), six,
       Concat(six, HexBytes("D6")), Concat(six, HexBytes("D6"))},
      {"a character just before the cut",
       Concat(B("abcde"), HexBytes("D6 D0 41")),
       Concat(B("abcde"), HexBytes("D6 D0")),
       Concat(B("abcde"), HexBytes("D6 D0")),
       Concat(B("abcde"), HexBytes("D6 D0"))},
      {"a lead byte alone at the end", Concat(six, HexBytes("D6")),
       Concat(six, HexBytes("D6")), Concat(six, HexBytes("D6")),
       Concat(six, HexBytes("D6"))},
      {"two characters after an odd start",
       Concat(B("a"), HexBytes("D6 D0 CE C4 D6 D0 41")),
       Concat(B("a"), HexBytes("D6 D0 CE C4 D6 D0")),
       Concat(B("a"), HexBytes("D6 D0 CE C4 D6 D0")),
       Concat(B("a"), HexBytes("D6 D0 CE C4 D6 D0"))},
      {"a second byte at the cut", Concat(B("abcde"), HexBytes("81 5C 5C")),
       Concat(B("abcde"), HexBytes("81 5C")),
       Concat(B("abcde"), HexBytes("81 5C")),
       Concat(B("abcde"), HexBytes("81 5C"))},
      {"two bytes of UTF-8 across the cut", Concat(six, HexBytes("C3 A9")), six,
       Concat(six, HexBytes("C3")), six},
      {"three bytes of UTF-8 across the cut",
       Concat(B("abcde"), HexBytes("E4 B8 AD")),
       Concat(B("abcde"), HexBytes("E4 B8")),
       Concat(B("abcde"), HexBytes("E4 B8")), B("abcde")},
      {"four bytes of UTF-8 across the cut",
       Concat(B("abcd"), HexBytes("F0 9F 98 80")),
       Concat(B("abcd"), HexBytes("F0 9F")),
       Concat(B("abcd"), HexBytes("F0 9F 98")), B("abcd")},
      {"four bytes of UTF-8 just before the cut",
       Concat(B("abc"), HexBytes("F0 9F 98 80 78")),
       Concat(B("abc"), HexBytes("F0 9F 98 80")),
       Concat(B("abc"), HexBytes("F0 9F 98 80")),
       Concat(B("abc"), HexBytes("F0 9F 98 80"))},
  };
  for (const auto &row : rows) {
    // The pop: an installer with longer strings than the size it passes.
    AnsiInstallerStack stack(64);
    stack.Push(row.text);
    stack.Call(FindAnsiExport("substr"), 8);
    EXPECT_EQ(stack.Pop(), For(row.kept936, row.kept1252, row.kept65001))
        << row.label << " (pop)";
  }

  // The push: "abcdefghijk|" and two characters make 16 bytes, which string
  // size 16 cuts to 15, inside the second character.
  const struct {
    const char *characters;
    const char *kept936, *kept1252, *kept65001;
  } pushes[] = {
      {"D6 D0 D6 D0", "D6 D0", "D6 D0 D6", "D6 D0 D6"},
      {"C3 A9 C3 A9", "C3 A9", "C3 A9 C3", "C3 A9"},
  };
  for (const auto &row : pushes) {
    AnsiInstallerStack stack(64);
    stack.Push(HexBytes(row.characters));
    stack.Push(B("abcdefghijk"));
    stack.Call(&ProbeExport, 16);
    EXPECT_EQ(stack.Pop(),
              Concat(B("abcdefghijk|"),
                     HexBytes(For(row.kept936, row.kept1252, row.kept65001))))
        << row.characters << " (push)";
  }

  // The same through PushGbk: "b" and 600 times U+4E2D. Under 936 that
  // fills string size 1024 with "b" and 511 characters, and at 1023 the
  // 511th would be split; under 65001 "b" and 340 characters of three
  // bytes fill both (1021 bytes), the 341st would be split.
  ByteString long_936 = B("b");
  ByteString long_65001 = B("b");
  for (int i = 0; i < 600; ++i) {
    long_936 = Concat(long_936, HexBytes("D6 D0"));
    long_65001 = Concat(long_65001, HexBytes("E4 B8 AD"));
  }
  g_gbk_to_push = &long_936;
  for (const int32_t size : {1024, 1023}) {
    AnsiInstallerStack pushed(size);
    pushed.Call(&PushGbkExport);
    const ByteString expected =
        For(ByteString(long_936.data(), size == 1024 ? 1023 : 1021), B(""),
            ByteString(long_65001.data(), 1021));
    EXPECT_EQ(pushed.Pop(), expected)
        << "string size " << size
        << (code_page_ == 1252 ? ": 1252 cannot hold it" : "");
  }
  g_gbk_to_push = nullptr;
}

// Bytes are read as text of the code page strictly and cross into code
// page 936 (best-fit substitutes taken, as the Unicode plug-in takes them);
// a result is written only where the code page holds it exactly. Under
// 936 the bytes cross as they are.
TEST_F(AnsiFrameTest, TextsCrossBetweenTheAnsiCodePageAndCodePage936) {
  const struct {
    const char *bytes;
    const char *gbk936, *gbk1252, *gbk65001;
  } reads[] = {
      {"41 D6 D0", "41 D6 D0", "lost", "lost"}, // 1252: U+00D6 has no GBK
      {"80", "80", "80", "lost"},
      {"E9", "lost", "A8 A6", "lost"},    // 1252: U+00E9
      {"41 D0", "lost", "41 44", "lost"}, // 1252: U+00D0, best fit D
      {"E4 B8 AD", "lost", "lost", "D6 D0"},
      // Regression: a lead byte before a byte that cannot follow it was
      // read as "?" and swallowed that byte (the space here).
      {"81 20 78", "lost", "lost", "lost"},
      {"D6", "lost", "lost", "lost"}, // a lead byte at the end
      {"", "", "", ""},
  };
  for (const auto &row : reads) {
    AnsiInstallerStack stack;
    stack.Push(HexBytes(row.bytes));
    stack.Call(&GbkExport);
    EXPECT_EQ(stack.Pop(), B(For(row.gbk936, row.gbk1252, row.gbk65001)))
        << row.bytes;
  }

  // What the code page cannot hold exactly is pushed as "": the default
  // character and best-fit substitutes alike; so are bytes that are not
  // code page 936 text. A NUL ends the result.
  const struct {
    const char *gbk;
    const char *bytes936, *bytes1252, *bytes65001;
  } writes[] = {
      {"61 62 63", "61 62 63", "61 62 63", "61 62 63"},
      {"D6 D0", "D6 D0", "", "E4 B8 AD"},
      {"A8 A6", "A8 A6", "E9", "C3 A9"}, // U+00E9
      {"80", "80", "80", "E2 82 AC"},
      {"A8 A1", "A8 A1", "", "C4 81"},    // U+0101: 1252 best fit to "a"
      {"A3 A4", "A3 A4", "", "EF BF A5"}, // U+FFE5: 1252 best fit to U+00A5
      {"81 20", "", "", ""},              // no code page 936 text
      {"D6 D0 00 81", "D6 D0", "", "E4 B8 AD"},
      {"", "", "", ""},
  };
  for (const auto &row : writes) {
    const ByteString gbk = HexBytes(row.gbk);
    g_gbk_to_push = &gbk;
    AnsiInstallerStack stack;
    stack.Push(B("sentinel"));
    stack.Call(&PushGbkExport);
    EXPECT_EQ(stack.Pop(),
              HexBytes(For(row.bytes936, row.bytes1252, row.bytes65001)))
        << row.gbk;
    EXPECT_EQ(stack.Pop(), B("sentinel"));
  }
  g_gbk_to_push = nullptr;
}

// Regression: bytes that are not text of the code page were read with the
// system's replacements, so under 936 UrlEncode of 81 20 78 gave "%3fx"
// (the space swallowed), the keys "ab" 81 and "ab?" encrypted alike and
// the texts 81 20 and "?" too. Now the text exports give "" for them and a
// key of them is refused, as a key or a text that is text but has no GBK
// form is (U+0081 from the byte 81 under 1252, an emoji under 65001); the
// searches and substr still work on the bytes.
TEST_F(AnsiFrameTest, BytesThatAreNotTextGiveEmptyResultsAndRefuseKeys) {
  const ByteString stray = HexBytes("81 20 78");
  const ByteString stray_key = Concat(B("ab"), HexBytes("81"));
  const ByteString emoji_key = Concat(B("k"), HexBytes("F0 9F 98 80"));
  const ByteString hello_under_key = B("XicFC1nIif7p+VMTclm/aw==");
  const struct {
    const char *label;
    const char *name;
    size_t count; // of the arguments, all that the export pops
    ByteString first, second, third;
    ByteString expected;
  } rows[] = {
      {"UrlEncode of stray bytes", "UrlEncode", 1, stray, B(""), B(""), B("")},
      {"UrlEncode of text", "UrlEncode", 1, B("a x"), B(""), B(""), B("a+x")},
      {"GbkToUtf8 of stray bytes", "GbkToUtf8", 1, stray, B(""), B(""), B("")},
      {"Utf8ToGbk of stray bytes", "Utf8ToGbk", 1, stray, B(""), B(""), B("")},
      {"encrypt under a key of stray bytes", "AES_ECB_128_Encrypt", 2,
       B("hello"), stray_key, B(""), B("")},
      {"decrypt under a key of stray bytes", "AES_ECB_128_Decrypt", 2,
       hello_under_key, stray_key, B(""), B("")},
      {"encrypt stray bytes", "AES_ECB_128_Encrypt", 2, HexBytes("81 20"),
       B("key"), B(""), B("")},
      {"decrypt under the right key", "AES_ECB_128_Decrypt", 2, hello_under_key,
       B("key"), B(""), B("hello")},
      {"FindCharPos in stray bytes", "FindCharPos", 3, stray, B("x"), B(""),
       B("2")},
      {"substr of stray bytes", "substr", 3, stray, B("1"), B(""),
       HexBytes("20 78")},
  };
  for (const auto &row : rows) {
    AnsiInstallerStack stack;
    stack.Push(B("sentinel"));
    const ByteString *args[] = {&row.first, &row.second, &row.third};
    for (size_t k = row.count; k > 0; --k) {
      stack.Push(*args[k - 1]);
    }
    stack.Call(FindAnsiExport(row.name));
    EXPECT_EQ(stack.Pop(), row.expected) << row.label;
    EXPECT_EQ(stack.Pop(), B("sentinel")) << row.label;
    EXPECT_FALSE(stack.error_flag()) << row.label;
  }

  // Under 65001 the emoji is text, and has no GBK form; under 936 and 1252
  // its bytes are text (that has GBK form under 936) or not.
  AnsiInstallerStack stack;
  stack.Push(emoji_key);
  stack.Push(B("hello"));
  stack.Call(FindAnsiExport("AES_ECB_128_Encrypt"));
  const ByteString emoji_cipher = stack.Pop();
  if (code_page_ == 936) {
    EXPECT_EQ(emoji_cipher.size(), 24u) << "F0 9F 98 80 is GBK text";
  } else {
    EXPECT_EQ(emoji_cipher, B("")) << "no GBK form for the key";
  }
}

TEST_F(AnsiFrameTest, NumbersAreReadFromTheirFirst127BytesAndPushedAsDecimal) {
  // The first 127 bytes spell 5; all 200 would wrap to -1.
  ByteString number = Concat(B("0x"), RepeatByte('0', 124));
  number.Append('5');
  number = Concat(number, RepeatByte('F', 73));
  ASSERT_EQ(number.size(), 200u);
  AnsiInstallerStack stack;
  stack.Push(number);
  stack.Push(B(""));
  stack.Push(B(""));
  stack.Call(&ProbeExport);
  EXPECT_EQ(stack.Pop(), B("||5"));

  AnsiInstallerStack search;
  search.Push(B("-1"));
  search.Push(B("q"));
  search.Push(B("abc"));
  search.Call(FindAnsiExport("FindCharPos"));
  EXPECT_EQ(search.Pop(), B("-1"));
}

// The searches count bytes and match only at character starts.
TEST_F(AnsiFrameTest, SearchExportsCountBytes) {
  AnsiInstallerStack stack;
  stack.Push(B(""));
  stack.Push(B("\\"));
  stack.Push(HexBytes("81 5C 5C"));
  stack.Call(FindAnsiExport("FindCharPos"));
  EXPECT_EQ(stack.Pop(), B(cp936() ? "2" : "1"));

  // Under 65001 a needle never matches inside a UTF-8 character.
  stack.Push(B(""));
  stack.Push(HexBytes("B8 AD"));
  stack.Push(HexBytes("61 E4 B8 AD 62"));
  stack.Call(FindAnsiExport("FindCharPos"));
  EXPECT_EQ(stack.Pop(), B(code_page_ == 1252 ? "2" : "-1"));

  stack.Push(B("2"));
  stack.Push(B("1"));
  stack.Push(HexBytes("D6 D0 CE C4"));
  stack.Call(FindAnsiExport("substr"));
  EXPECT_EQ(stack.Pop(), HexBytes("D0 CE")) << "cut as StrCpy cuts";
  EXPECT_EQ(stack.Depth(), 0u);
}

} // namespace
} // namespace vornelix::plugin
