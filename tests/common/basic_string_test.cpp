// BasicString where its callers lean on it: appending a string's own units,
// and filling a string in place through Resize.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/basic_string.h"
#include "test_platform/test_heap.h"

namespace vornelix {
namespace {

WideString Letters(size_t count) {
  WideString text;
  for (size_t i = 0; i < count; ++i) {
    text.Append(static_cast<char16_t>(u'a' + i % 26));
  }
  return text;
}

// Regression: Append(units, count) with units inside the string read them
// after Reserve had moved the block (realloc frees the old one), so the
// copy came from freed memory. Doubling up to 2^20 units crosses the sizes
// where the allocator moves a block, and AddressSanitizer moves it on
// every growth.
TEST(BasicString, AppendOfItsOwnUnitsSurvivesTheMove) {
  WideString text = Letters(3);
  WideString expected = text;
  while (text.size() < (1u << 20)) {
    ASSERT_TRUE(text.Append(text.data(), text.size()));
    ASSERT_TRUE(expected.Append(WideString(expected).data(), expected.size()));
    ASSERT_TRUE(text == expected) << "at " << text.size() << " units";
  }
  // A part from the middle, onto a string with no room to spare.
  ByteString bytes(reinterpret_cast<const uint8_t *>("0123456789"), 10);
  for (int round = 0; round < 12; ++round) {
    const size_t size = bytes.size();
    ASSERT_TRUE(bytes.Append(bytes.data() + 2, size - 4));
    ASSERT_EQ(bytes.size(), 2 * size - 4);
    for (size_t i = 0; i < size - 4; ++i) {
      ASSERT_EQ(bytes[size + i], bytes[2 + i]) << "round " << round;
    }
  }
}

TEST(BasicString, ResizeKeepsTheUnitsAndTheTerminator) {
  WideString text = Letters(5);
  ASSERT_TRUE(text.Resize(4000));
  EXPECT_EQ(text.size(), 4000u);
  EXPECT_EQ(text.data()[4000], 0) << "terminated at the new size";
  EXPECT_TRUE(WideString(text.data(), 5) == Letters(5));
  ASSERT_TRUE(text.Resize(3));
  text.ShrinkToFit();
  EXPECT_TRUE(text == Letters(3));
  EXPECT_EQ(text.data()[3], 0);
  EXPECT_TRUE(text.Append(u'd'));
  EXPECT_TRUE(text == Letters(4));
}

// Sizes past what a count of bytes can carry fail before anything is read
// or allocated, and leave the string as it was.
TEST(BasicString, RefusesSizesBeyondItsLimit) {
  ByteString bytes(reinterpret_cast<const uint8_t *>("ab"), 2);
  // Unknown to the compiler, which would otherwise warn of the copy that
  // the check keeps from happening.
  volatile size_t huge = SIZE_MAX - 1;
  EXPECT_FALSE(bytes.Append(bytes.data(), huge));
  EXPECT_FALSE(bytes.Reserve(SIZE_MAX / 2));
  WideString units(u"ab", 2);
  EXPECT_FALSE(units.Reserve(SIZE_MAX / 4));
  EXPECT_TRUE(bytes == ByteString(reinterpret_cast<const uint8_t *>("ab"), 2));
  EXPECT_TRUE(units == WideString(u"ab", 2));
}

#if !defined(_WIN32)
// Every block a string gives back, as it grows, shrinks or goes, is
// cleared first: a realloc would hand back the old block of a moved string
// with its units still in it.
TEST(BasicString, ClearsEveryBlockItGivesBack) {
  test::TestHeap heap;
  const std::vector<uint8_t> secret = {'k', 0, 'e', 0, 'y', 0, '!', 0};
  heap.Watch({secret});
  {
    WideString text(u"key!", 4);
    for (int round = 0; round < 10; ++round) {
      ASSERT_TRUE(text.Append(text.data(), text.size())); // moves the block
    }
    ASSERT_TRUE(text.Reserve(text.size() * 4));
    text.ShrinkToFit();
    WideString copy = text;
    copy = WideString(u"key!", 4);
  }
  heap.StopWatching();
  EXPECT_GE(heap.searched(), 12u);
  for (const std::string &found : heap.found()) {
    ADD_FAILURE() << found;
  }
  // A failed growth keeps the string as it was.
  WideString text(u"key!", 4);
  heap.Restart(1);
  EXPECT_FALSE(text.Reserve(100));
  heap.Restart(0);
  EXPECT_TRUE(text == WideString(u"key!", 4));
}
#endif

} // namespace
} // namespace vornelix
