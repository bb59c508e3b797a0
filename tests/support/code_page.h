// Which ANSI code page a test program runs under, and what its ctest
// registration asked for. Every registration under wine pins one (LC_ALL
// for wine, VORNELIX_EXPECT_ACP for the program), and each test binary with
// rows for a code page is registered under it, so a row for another code
// page may skip only when the run got exactly what it asked for: its row
// runs in the registration of its own code page. A run that got something
// else, or asked for nothing, fails every such row instead of skipping it,
// so that a host locale wine did not expect cannot pass as a clean run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vornelix::test {

// The host build has no ANSI code page of its own and uses 936.
inline unsigned AnsiCodePage() {
#ifdef _WIN32
  return GetACP();
#else
  return 936;
#endif
}

// VORNELIX_EXPECT_ACP, or 0 when it is not set. On the host, where the code
// page is fixed, nothing needs asking for: 936.
inline unsigned ExpectedAnsiCodePage() {
  const char *value = std::getenv("VORNELIX_EXPECT_ACP");
  if (value == nullptr) {
#ifdef _WIN32
    return 0;
#else
    return 936;
#endif
  }
  return static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

// Fails the calling test (or fixture SetUp) when the run's code page is not
// the one asked for, and returns from it; skips it when the run is sound but
// the test needs another code page, which its own registration runs.
#define VORNELIX_NEEDS_ANSI_CODE_PAGE(needed)                                  \
  do {                                                                         \
    const unsigned vx_needed = (needed);                                       \
    const unsigned vx_actual = ::vornelix::test::AnsiCodePage();               \
    const unsigned vx_asked = ::vornelix::test::ExpectedAnsiCodePage();        \
    if (vx_actual != vx_needed) {                                              \
      if (vx_asked == 0 || vx_asked != vx_actual) {                            \
        FAIL() << "needs ANSI code page " << vx_needed << ", runs under "      \
               << vx_actual << ", asked for "                                  \
               << (vx_asked == 0 ? "none (set VORNELIX_EXPECT_ACP)"            \
                                 : std::to_string(vx_asked));                  \
      }                                                                        \
      GTEST_SKIP() << "needs ANSI code page " << vx_needed                     \
                   << ": its own registration runs it";                        \
    }                                                                          \
  } while (false)

// The check every program whose rows depend on the code page states once:
// the run is under the code page its registration asked for.
#define VORNELIX_TEST_ANSI_CODE_PAGE_IS_THE_ONE_ASKED_FOR()                    \
  TEST(Environment, AnsiCodePageIsTheOneAskedFor) {                            \
    const unsigned expected = ::vornelix::test::ExpectedAnsiCodePage();        \
    ASSERT_NE(expected, 0u) << "no code page asked for: set "                  \
                               "VORNELIX_EXPECT_ACP to the run's code page";   \
    EXPECT_EQ(::vornelix::test::AnsiCodePage(), expected);                     \
  }

// A fixture for rows that hold under each of the code pages an ANSI
// installer's strings are tested under (936, 1252, 65001): the run must be
// under the one its registration asked for, and another code page skips.
class AnsiCodePageTest : public testing::Test {
protected:
  void SetUp() override {
    code_page_ = AnsiCodePage();
    const unsigned asked = ExpectedAnsiCodePage();
    ASSERT_TRUE(asked == 0 || asked == code_page_) << "under " << code_page_;
    if (code_page_ != 936 && code_page_ != 1252 && code_page_ != 65001) {
      GTEST_SKIP() << "ANSI code page " << code_page_;
    }
  }
  // The row's entry for the run's code page.
  template <typename T>
  const T &For(const T &cp936, const T &cp1252, const T &cp65001) const {
    return code_page_ == 936 ? cp936 : code_page_ == 1252 ? cp1252 : cp65001;
  }

  unsigned code_page_ = 0;
};

} // namespace vornelix::test
