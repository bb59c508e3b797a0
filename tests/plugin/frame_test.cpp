// The call frame against a stack built the way the installer builds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include "test_platform/test_heap.h"
#endif
#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "plugin/exports.h"
#include "plugin/frame.h"
#include "support/text.h"

namespace vornelix::plugin {
namespace {

// An export shaped like the searches: two texts and a number, then one
// result "first|second|number" so a test sees exactly what was popped.
void VORNELIX_CDECL ProbeExport VORNELIX_EXPORT_PARAMETERS(char16_t) {
  CallFrame frame(string_size, stack_top, extra);
  if (!frame.ok()) {
    return;
  }
  WideString first = frame.PopNative();
  WideString second = frame.PopNative();
  int32_t number = frame.PopNumber();
  char16_t digits[32];
  int length = 0;
  for (char c : std::to_string(number)) {
    digits[length++] = static_cast<char16_t>(c);
  }
  first.Append(u'|');
  first.Append(second.data(), second.size());
  first.Append(u'|');
  first.Append(digits, static_cast<size_t>(length));
  frame.PushNative(first);
}

// Pushes a result of `units` units after popping nothing.
template <size_t units>
void VORNELIX_CDECL LongResultExport VORNELIX_EXPORT_PARAMETERS(char16_t) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    frame.PushNative(Repeat(u'r', units));
  }
}

// Pushes the lengths of the two texts it pops, "first,second".
void VORNELIX_CDECL LengthsExport VORNELIX_EXPORT_PARAMETERS(char16_t) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    std::string lengths = std::to_string(frame.PopNative().size()) + "," +
                          std::to_string(frame.PopNative().size());
    WideString text;
    for (char c : lengths) {
      text.Append(static_cast<char16_t>(c));
    }
    frame.PushNative(text);
  }
}

void VORNELIX_CDECL NumberExport VORNELIX_EXPORT_PARAMETERS(char16_t) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    frame.PushNumber(frame.PopNumber());
  }
}

class FrameTest : public ::testing::Test {
protected:
#if !defined(_WIN32)
  void TearDown() override {
    test::FailNodeAllocations(0, 0);
  }
#endif
};

TEST_F(FrameTest, PopsTopFirstAndLeavesResultOnTheNodeBelowTheArguments) {
  InstallerStack stack;
  stack.Push(u"sentinel");
  StackNode *sentinel = stack.Top();
  stack.Push(u"0x1F");
  stack.Push(u"needle");
  stack.Push(u"haystack");

  stack.Call(&ProbeExport);

  EXPECT_EQ(stack.Depth(), 2u);
  ASSERT_NE(stack.Top(), nullptr);
  EXPECT_EQ(stack.Top()->next, sentinel);
  EXPECT_EQ(stack.Pop(), W(u"haystack|needle|31"));
  EXPECT_EQ(stack.Pop(), W(u"sentinel"));
  EXPECT_FALSE(stack.error_flag());
}

TEST_F(FrameTest, MissingArgumentsReadAsEmptyAndZeroNeverAsThePreviousOne) {
  InstallerStack stack;
  stack.Push(u"only");
  stack.Call(&ProbeExport);
  EXPECT_EQ(stack.Pop(), W(u"only||0"));
  EXPECT_EQ(stack.Depth(), 0u);

  stack.Call(&ProbeExport);
  EXPECT_EQ(stack.Pop(), W(u"||0"));
  EXPECT_EQ(stack.Depth(), 0u);
  EXPECT_FALSE(stack.error_flag());
}

TEST_F(FrameTest, NullStackTopCellPopsAndPushesNothing) {
  InstallerStack stack;
  stack.Push(u"untouched");
  stack.CallWithoutStack(&ProbeExport);
  EXPECT_EQ(stack.Depth(), 1u);
  EXPECT_EQ(stack.Pop(), W(u"untouched"));
  EXPECT_FALSE(stack.error_flag());
}

TEST_F(FrameTest, WorkBufferThatCannotBeHadRaisesErrorFlagAndKeepsStack) {
  // 0 leaves no room for a terminator; the others have no 32-bit byte count.
  const int32_t sizes[] = {0, -1, INT32_MIN, 0x40000000, INT32_MAX};
  for (int32_t size : sizes) {
    InstallerStack stack;
    stack.Push(u"b");
    stack.Push(u"a");
    StackNode *top = stack.Top();
    stack.Call(&ProbeExport, size);
    EXPECT_TRUE(stack.error_flag()) << "string size " << size;
    EXPECT_EQ(stack.Top(), top) << "string size " << size;
    EXPECT_EQ(stack.Depth(), 2u) << "string size " << size;
  }
}

// Allocation failure can be staged only with the host's allocator.
#if !defined(_WIN32)
TEST_F(FrameTest, WorkBufferAllocationFailureRaisesErrorFlag) {
  InstallerStack stack;
  stack.Push(u"a");
  test::FailNodeAllocations(0, 1);
  stack.Call(&ProbeExport);
  EXPECT_TRUE(stack.error_flag());
  EXPECT_EQ(stack.Pop(), W(u"a"));
}

// The test stack itself: a node it cannot have is refused, an empty stack
// pops "".
TEST_F(FrameTest, TestStackRefusesANodeItCannotHave) {
  InstallerStack stack;
  test::FailNodeAllocations(0, 1);
  EXPECT_FALSE(stack.Push(u"a"));
  EXPECT_EQ(stack.Depth(), 0u);
  EXPECT_EQ(stack.Pop(), W(u""));
}

TEST_F(FrameTest, ResultNodeThatCannotBeAllocatedIsDroppedQuietly) {
  InstallerStack stack;
  stack.Push(u"sentinel");
  // The work buffer is granted, the result's node is not.
  test::FailNodeAllocations(1, 1);
  stack.Call(&LongResultExport<3>);
  EXPECT_FALSE(stack.error_flag());
  EXPECT_EQ(stack.Depth(), 1u);
  EXPECT_EQ(stack.Pop(), W(u"sentinel"));
}
#endif

TEST_F(FrameTest, CutsArgumentsAndResultsToStringSizeMinusOne) {
  InstallerStack stack(1024);
  stack.Call(&LongResultExport<1500>);
  EXPECT_EQ(stack.Pop(), Repeat(u'r', 1023));

  // An installer built with larger strings hands over longer arguments than
  // the size it passes; the frame still keeps string size - 1 of them.
  InstallerStack wide_stack(4096);
  wide_stack.Push(Repeat(u'n', 3000));
  wide_stack.Push(Repeat(u'h', 3000));
  wide_stack.Call(&LengthsExport, 1024);
  EXPECT_EQ(wide_stack.Pop(), W(u"1023,1023"));

  InstallerStack tiny(1);
  tiny.Push(u"dropped");
  tiny.Call(&ProbeExport);
  EXPECT_EQ(tiny.Pop(), W(u""));
}

TEST_F(FrameTest, NumbersAreReadFromTheirFirst127UnitsAndPushedAsDecimal) {
  // The first 127 units spell 5; all 200 would wrap to -1.
  WideString number = W(u"0x");
  WideString zeros = Repeat(u'0', 124);
  WideString ones = Repeat(u'F', 74);
  number.Append(zeros.data(), zeros.size());
  number.Append(u'5');
  number.Append(ones.data(), ones.size());
  ASSERT_EQ(number.size(), 201u);

  struct Case {
    WideString argument;
    WideString pushed;
  } cases[] = {
      {number, W(u"5")},
      {W(u"-1"), W(u"-1")},
      {W(u"12"), W(u"12")},
      {W(u"-2147483648"), W(u"-2147483648")},
      {W(u"2147483647"), W(u"2147483647")},
  };
  for (const Case &c : cases) {
    InstallerStack stack;
    stack.Push(c.argument);
    stack.Call(&NumberExport);
    EXPECT_EQ(stack.Pop(), c.pushed) << Printable(c.argument);
  }

  InstallerStack empty;
  empty.Call(&NumberExport);
  EXPECT_EQ(empty.Pop(), W(u"0"));
}

TEST_F(FrameTest, EveryExportPushesExactlyOneResultOnAnEmptyStack) {
  for (const ExportEntry &entry : kExports) {
    InstallerStack stack;
    stack.Call(entry.function);
    EXPECT_EQ(stack.Depth(), 1u) << entry.name;
    EXPECT_FALSE(stack.error_flag()) << entry.name;
  }
  EXPECT_EQ(FindExport("FindCharPos"), &::FindCharPos);
  EXPECT_EQ(FindExport("findcharpos"), nullptr);
}

} // namespace
} // namespace vornelix::plugin
