// The export table against the exports: every body pops exactly the
// table's values in the table's order and pushes once, of the table's
// kind (seen through a frame that records what is asked of it), and every
// export of the DLL's list pops as many nodes as its row says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "plugin/export_bodies.h"
#include "plugin/export_table.h"
#include "plugin/exports.h"
#include "support/text.h"

namespace vornelix::plugin {
namespace {

// A frame with the members the bodies use, that writes down each pop and
// push: "s" for a string popped as code page 936 bytes, "n" for one popped in
// the frame's own units, "#" for a number, "!" where it starts keeping secrets;
// then ">s" or ">#" for the push.
class RecordingFrame {
public:
  using NativeString = WideString;

  bool ok() const { return true; }
  ByteString PopGbk() {
    log_ += "s";
    const WideString text = Argument();
    ByteString bytes;
    for (size_t i = 0; i < text.size(); ++i) {
      bytes.Append(static_cast<uint8_t>(text[i]));
    }
    return bytes;
  }
  NativeString PopNative() {
    log_ += "n";
    return Argument();
  }
  int32_t PopNumber() {
    log_ += "#";
    return 1;
  }
  void PushGbk(const ByteString &) { log_ += ">s"; }
  void PushNative(const NativeString &) { log_ += ">s"; }
  void PushNumber(int32_t) { log_ += ">#"; }
  bool lost_argument() const { return false; }
  void KeepSecret() { log_ += "!"; }

  const std::string &log() const { return log_; }

private:
  // Distinct short strings, so that every body's work runs on real text.
  WideString Argument() {
    WideString text = W(u"abc");
    text.Append(static_cast<char16_t>(u'0' + log_.size()));
    return text;
  }
  std::string log_;
};

// Runs body number g_body on the call frame, as its export should.
size_t g_body = 0;
void VORNELIX_CDECL BodyExport VORNELIX_EXPORT_PARAMETERS(char16_t) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    kExportBodies<CallFrame>[g_body].run(frame);
  }
}

WideString CallOn(ExportFunction function) {
  // Arguments on which no two exports give the same result.
  InstallerStack stack;
  stack.Push(u"0");
  stack.Push(u"b");
  stack.Push(u"\u4e2d\u6587bxb");
  stack.Call(function);
  return stack.Pop();
}

// The log the table's row predicts, strings taken either way: a row with
// a key keeps secrets from its first pop on, since the text it pops
// before the key is a plaintext or the cipher text of one.
std::string Expected(const ExportFacts &facts) {
  std::string log = facts.Count(ValueKind::kKey) > 0 ? "!" : "";
  for (size_t i = 0; i < facts.pop_count; ++i) {
    log += facts.pops[i].kind == ValueKind::kNumber ? "#" : "s";
  }
  log += facts.pushes == ValueKind::kNumber ? ">#" : ">s";
  return log;
}

TEST(ExportTableTest, EveryBodyPopsAndPushesAsItsRowSays) {
  for (size_t i = 0; i < kExportCount; ++i) {
    const ExportFacts &facts = kExportTable[i];
    ASSERT_STREQ(kExportBodies<RecordingFrame>[i].name, facts.name);
    RecordingFrame frame;
    kExportBodies<RecordingFrame>[i].run(frame);
    std::string log = frame.log();
    for (char &c : log) {
      c = c == 'n' ? 's' : c;
    }
    EXPECT_EQ(log, Expected(facts)) << facts.name;
  }
}

// A body takes its strings in its row's units: the frame's own for a row
// of kFrameUnits or kFrameUnitsToGbk (so that a frame of byte strings
// searches its bytes, and UrlEncodeUtf8 reads every character), code page
// 936 bytes for the rest.
TEST(ExportTableTest, EveryBodyTakesItsStringsInItsRowsUnits) {
  for (size_t i = 0; i < kExportCount; ++i) {
    RecordingFrame frame;
    kExportBodies<RecordingFrame>[i].run(frame);
    const ExportFacts &facts = kExportTable[i];
    const std::string pops = frame.log().substr(0, frame.log().find('>'));
    const char wrong = facts.units == Units::kGbkBytes ? 'n' : 's';
    EXPECT_EQ(pops.find(wrong), std::string::npos)
        << facts.name << ": " << pops;
  }
}

TEST(ExportTableTest, EveryExportRunsTheBodyOfItsRow) {
  for (size_t i = 0; i < kExportCount; ++i) {
    g_body = i;
    EXPECT_EQ(CallOn(kExports[i].function), CallOn(&BodyExport))
        << kExports[i].name;
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(CallOn(kExports[i].function), CallOn(kExports[j].function))
          << kExports[i].name << " and " << kExports[j].name;
    }
  }
}

TEST(ExportTableTest, EveryExportPopsItsRowsCountAndNoMore) {
  for (const ExportEntry &entry : kExports) {
    ASSERT_NE(entry.facts, nullptr) << entry.name;
    EXPECT_STREQ(entry.name, entry.facts->name);
    EXPECT_EQ(FindExportFacts(entry.name), entry.facts);
    InstallerStack stack;
    stack.Push(u"sentinel");
    StackNode *sentinel = stack.Top();
    for (size_t k = 0; k < entry.facts->pop_count; ++k) {
      stack.Push(u"7");
    }
    stack.Call(entry.function);
    EXPECT_EQ(stack.Depth(), 2u) << entry.name;
    ASSERT_NE(stack.Top(), nullptr) << entry.name;
    EXPECT_EQ(stack.Top()->next, sentinel) << entry.name;
  }
  EXPECT_EQ(FindExportFacts("substr")->pop_count, 3u);
  EXPECT_EQ(FindExportFacts("Substr"), nullptr);
  EXPECT_EQ(FindExportFacts("AES_ECB_128_Decrypt")->pops[1].kind,
            ValueKind::kKey);
  EXPECT_EQ(FindExportFacts("FindCharPos")->Count(ValueKind::kKey), 0u);
}

} // namespace
} // namespace vornelix::plugin
