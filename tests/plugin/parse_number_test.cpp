#include <gtest/gtest.h>

#include "plugin/frame.h"

namespace vornelix::plugin {
namespace {

struct NumberCase {
  const char16_t *text;
  int32_t value;
};

TEST(ParseNumberTest, ReadsDecimalOctalAndHexAsDocumented) {
  const NumberCase cases[] = {
      {u"", 0},
      {u"0", 0},
      {u"17", 17},
      {u"-17", -17},
      {u"12ab", 12},
      {u"010", 8},
      {u"0777", 511},
      {u"08", 8},  // 8 is no octal digit, so decimal
      {u"079", 7}, // octal, stops at the 9
      {u"0x1F", 31},
      {u"0X1f", 31},
      {u"0x", 0},
      {u"-0x10", 0}, // decimal: the x stops after the 0
      {u"--5", 0},
      {u" 5", 0},
      {u"+5", 0},
      {u"4294967297", 1},         // 2^32 + 1 wraps
      {u"2147483648", INT32_MIN}, // 2^31 wraps
      {u"-2147483648", INT32_MIN},
      {u"0xFFFFFFFF", -1},
      {u"0x123456789", 0x23456789}, // hex wraps too
      {u"0\u0660", 0},              // only ASCII digits count
  };
  for (const NumberCase &c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.value)
        << "text of " << std::char_traits<char16_t>::length(c.text) << " units";
  }
}

} // namespace
} // namespace vornelix::plugin
