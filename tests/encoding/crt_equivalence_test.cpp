// Windows only. The build converts with the code-page functions directly;
// the documented route goes through the C run time: select the locale
// "chs", then wcstombs_s with a buffer of 2n + 1 bytes or mbstowcs_s with
// n + 1 units, the result being the buffer up to its first NUL. This test
// runs both routes side by side and requires the same result on every
// single UTF-16 unit (surrogates included), texts with surrogate pairs,
// every single byte and every two-byte sequence. The ANSI <-> UTF-8 pair
// is held likewise against the route that passes -1 as the length.
// Registered twice, under the default ANSI code page and under 936.
#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "encoding/codepage.h"
#include "platform/code_page_test_util.h"

namespace vornelix::encoding {
namespace {

using test::Bytes;
using test::HexBytes;
using test::Units;

int invalid_parameter_calls = 0;

// The run time calls this where it would otherwise end the process (a
// buffer too small); the documented route must never get there.
void CountInvalidParameter(const wchar_t *, const wchar_t *, const wchar_t *,
                           unsigned, uintptr_t) {
  ++invalid_parameter_calls;
}

ByteString RunTimeWideToGbk(const WideString &text) {
  const size_t n = WideString::LengthOf(text.data());
  const size_t size = 2 * n + 1;
  std::vector<char> buffer(size, '\0');
  size_t converted = 0;
  wcstombs_s(&converted, buffer.data(), size,
             reinterpret_cast<const wchar_t *>(text.data()), size);
  return ByteString::FromBounded(
      reinterpret_cast<const uint8_t *>(buffer.data()), size);
}

WideString RunTimeGbkToWide(const ByteString &bytes) {
  const size_t n = ByteString::LengthOf(bytes.data());
  const size_t size = n + 1;
  std::vector<wchar_t> buffer(size, L'\0');
  size_t converted = 0;
  mbstowcs_s(&converted, buffer.data(), size,
             reinterpret_cast<const char *>(bytes.data()), size);
  return WideString::FromBounded(
      reinterpret_cast<const char16_t *>(buffer.data()), size);
}

class RunTimeRoute : public testing::Test {
protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    previous_handler_ = _set_invalid_parameter_handler(&CountInvalidParameter);
    invalid_parameter_calls = 0;
    ASSERT_NE(std::setlocale(LC_ALL, "chs"), nullptr)
        << "the run time has no \"chs\"";
  }
  void TearDown() override {
    EXPECT_EQ(invalid_parameter_calls, 0);
    _set_invalid_parameter_handler(previous_handler_);
    std::setlocale(LC_ALL, saved_.c_str());
  }

private:
  std::string saved_;
  _invalid_parameter_handler previous_handler_ = nullptr;
};

// One difference is allowed, all or nothing: a run time that converts with
// WC_NO_BEST_FIT_CHARS refuses the best-fit substitutes. Wine's msvcrt does;
// the documented route and Microsoft's run time pass flags 0 and check only
// the used-default flag, which keeps them, as the direct conversion does.
TEST_F(RunTimeRoute, EveryUnitAlone) {
  int converted = 0, best_fits = 0, best_fits_refused = 0;
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const WideString unit = Units({static_cast<char16_t>(u)});
    const ByteString direct = WideToGbk(unit).value;
    const ByteString run_time = RunTimeWideToGbk(unit);
    const bool best_fit =
        !direct.empty() && GbkToWide(direct).value != unit && u != 0xF8F5;
    converted += direct.empty() ? 0 : 1;
    best_fits += best_fit ? 1 : 0;
    if (direct == run_time) {
      continue;
    }
    ASSERT_TRUE(best_fit && run_time.empty())
        << "U+" << std::hex << u << ": direct "
        << testing::PrintToString(direct) << ", run time "
        << testing::PrintToString(run_time);
    ++best_fits_refused;
  }
  EXPECT_GT(converted, 20000) << "a code page 936 without its table?";
  EXPECT_TRUE(best_fits_refused == 0 || best_fits_refused == best_fits)
      << best_fits_refused << " of " << best_fits << " best fits refused";
  if (best_fits_refused != 0) {
    std::printf("note: the run time refuses all %d best-fit substitutes\n",
                best_fits);
  }
}

TEST_F(RunTimeRoute, TextsWithSurrogatePairs) {
  const WideString texts[] = {
      Units({0xD83D, 0xDE00}),
      Units({u'a', 0xD83D, 0xDE00, u'b'}),
      Units({0x4E2D, 0xD840, 0xDC00, 0x4E2D}),
      Units({0xDBFF, 0xDFFF}),
      Units({0xDE00, 0xD83D}),
      Units({0xD83D, 0xD83D, 0xDE00}),
      Units({0xD83D, 0xDE00, 0xDE00}),
      Units({u'x', 0xD800}),
      Units({0xDC00, u'x'}),
      Units({0x4F60, 0x597D, u' ', 0x4E16, 0x754C}),
  };
  for (const WideString &text : texts) {
    EXPECT_EQ(WideToGbk(text).value, RunTimeWideToGbk(text)) << Printable(text);
  }
}

TEST_F(RunTimeRoute, EveryByteAndEveryPair) {
  for (unsigned first = 1; first <= 0xFF; ++first) {
    const uint8_t b1 = static_cast<uint8_t>(first);
    const ByteString one = Bytes({b1});
    ASSERT_EQ(GbkToWide(one).value, RunTimeGbkToWide(one)) << std::hex << first;
    for (unsigned second = 1; second <= 0xFF; ++second) {
      const ByteString pair = Bytes({b1, static_cast<uint8_t>(second)});
      ASSERT_EQ(GbkToWide(pair).value, RunTimeGbkToWide(pair))
          << std::hex << first << ' ' << second;
    }
  }
}

// The documented ANSI <-> UTF-8 route: measure and convert with length -1,
// terminator included, zero-filled buffers, result up to the first NUL.
WideString MinusOneToWide(UINT code_page, const ByteString &bytes) {
  const char *text = reinterpret_cast<const char *>(bytes.data());
  const int needed = MultiByteToWideChar(code_page, 0, text, -1, nullptr, 0);
  std::vector<wchar_t> units(static_cast<size_t>(needed) + 1, L'\0');
  MultiByteToWideChar(code_page, 0, text, -1, units.data(), needed);
  return WideString::FromTerminated(
      reinterpret_cast<const char16_t *>(units.data()));
}

ByteString MinusOneToBytes(UINT code_page, const WideString &units) {
  const wchar_t *text = reinterpret_cast<const wchar_t *>(units.data());
  const int needed =
      WideCharToMultiByte(code_page, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::vector<char> bytes(static_cast<size_t>(needed) + 1, '\0');
  WideCharToMultiByte(code_page, 0, text, -1, bytes.data(), needed, nullptr,
                      nullptr);
  return ByteString::FromTerminated(
      reinterpret_cast<const uint8_t *>(bytes.data()));
}

ByteString MinusOneAnsiToUtf8(const ByteString &bytes) {
  return MinusOneToBytes(CP_UTF8, MinusOneToWide(CP_ACP, bytes));
}

ByteString MinusOneUtf8ToAnsi(const ByteString &bytes) {
  return MinusOneToBytes(CP_ACP, MinusOneToWide(CP_UTF8, bytes));
}

TEST(MinusOneRoute, EveryByteAndEveryPair) {
  for (unsigned first = 1; first <= 0xFF; ++first) {
    const uint8_t b1 = static_cast<uint8_t>(first);
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const ByteString bytes =
          second == 0 ? Bytes({b1}) : Bytes({b1, static_cast<uint8_t>(second)});
      ASSERT_EQ(AnsiToUtf8(bytes), MinusOneAnsiToUtf8(bytes))
          << std::hex << first << ' ' << second;
      ASSERT_EQ(Utf8ToAnsi(bytes), MinusOneUtf8ToAnsi(bytes))
          << std::hex << first << ' ' << second;
    }
  }
}

// UTF-8 sequences cut short, overlong, encoding surrogates or past
// U+10FFFF, each alone, before a letter and after one.
TEST(MinusOneRoute, Utf8CornerCases) {
  const char *sequences[] = {
      "C3",
      "E4",
      "E4 B8",
      "F0",
      "F0 9F",
      "F0 9F 98",
      "F0 41",
      "F0 9F 41",
      "E4 41",
      "C0 80",
      "C1 BF",
      "E0 80 80",
      "E0 9F BF",
      "F0 80 80 80",
      "F0 8F BF BF",
      "ED A0 80",
      "ED BF BF",
      "ED A0 BD ED B8 80",
      "F4 90 80 80",
      "F5 80 80 80",
      "F8 88 80 80 80",
      "FC 84 80 80 80 80",
      "FE",
      "FF",
      "80",
      "BF",
      "F0 9F 98 80",
      "F4 8F BF BF",
      "EF BF BF",
  };
  for (const char *hex : sequences) {
    const ByteString alone = HexBytes(hex);
    ByteString before = alone, after = HexBytes("41");
    before.Append('A');
    after.Append(alone.data(), alone.size());
    for (const ByteString &bytes : {alone, before, after}) {
      EXPECT_EQ(Utf8ToAnsi(bytes), MinusOneUtf8ToAnsi(bytes)) << hex;
    }
  }
}

VORNELIX_TEST_ANSI_CODE_PAGE_IS_THE_ONE_ASKED_FOR()

} // namespace
} // namespace vornelix::encoding
