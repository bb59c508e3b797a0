// The work of UrlEncode (UrlEncodeWork) as a Unicode installer sees it: known
// texts through their code page 936 bytes, and "" for a text without that form.
#include <gtest/gtest.h>

#include "platform/code_page_test_util.h"
#include "plugin/export_work.h"
#include "support/text.h"
#include "support/work_on_text.h"

namespace vornelix::plugin {
namespace {

using test::Units;

WideString PercentEncodeText(const WideString &text) {
  return test::OnText(UrlEncodeWork, text);
}

TEST(PercentEncodeTextTest, KnownTexts) {
  const struct {
    WideString text;
    const char *result;
  } rows[] = {
      {W(u"a b"), "a+b"},
      {W(u"x.y-z_1"), "x.y-z_1"},
      {W(u"a/b?c=d&e"), "a%2fb%3fc%3dd%26e"},
      {W(u"100%"), "100%25"},
      {W(u"A+B"), "A%2bB"},
      {W(u"~"), "%7e"},
      {W(u"*'()!#"), "%2a%27%28%29%21%23"},
      {Units({0x4E2D}), "%d6%d0"},
      {Units({0x4F60, 0x597D, u' ', 0x4E16, 0x754C}),
       "%c4%e3%ba%c3+%ca%c0%bd%e7"},
      {Units({0x00E9}), "%a8%a6"},
      {W(u"\t\r\n"), "+++"},
      {Units({u'a', 0xD83D, 0xDE00}), ""}, // no GBK form: nothing
      {WideString(), ""},
  };
  for (const auto &row : rows) {
    WideString expected;
    for (const char *p = row.result; *p != '\0'; ++p) {
      expected.Append(static_cast<char16_t>(*p));
    }
    EXPECT_EQ(PercentEncodeText(row.text), expected) << Printable(row.text);
  }
}

} // namespace
} // namespace vornelix::plugin
