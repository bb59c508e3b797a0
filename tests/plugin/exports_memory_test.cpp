// Every export of both plug-ins when memory runs out, and what the memory
// a call hands back still holds. Host only: the test platform that fails
// an allocation or looks into a freed block (support/test_platform) is the
// host's.
//
// Out of memory, a call gives one of three outcomes, each the frame's or
// the export's documented rule (plugin/export_bodies.h):
// - the work buffer, the call's first allocation: the error flag, and the
//   stack as the script left it;
// - the result's node, the call's last allocation: the arguments popped,
//   nothing pushed, no flag;
// - any other: the arguments popped and either the full result (a failure
//   that costs nothing, such as a block that could not shrink) or the
//   export's failure result, "" or -1. Never a third value: a key lost to
//   memory must not pass the text through in clear.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "plugin/ansi_exports.h"
#include "plugin/exports.h"
#include "support/text.h"
#include "test_platform/test_heap.h"

namespace vornelix::plugin {
namespace {

using test::TestHeap;

ByteString B(const char *ascii) {
  return ByteString(reinterpret_cast<const uint8_t *>(ascii),
                    std::strlen(ascii));
}

void PushSentinel(InstallerStack &stack) {
  stack.Push(u"sentinel");
}
void PushSentinel(AnsiInstallerStack &stack) {
  stack.Push(B("sentinel"));
}

// A call's outcome: the flag, what was left of the stack, the result.
struct Outcome {
  bool error_flag;
  size_t depth; // nodes left, the sentinel included
  std::string result;
};

// Runs one call on a fresh stack holding a sentinel and `arguments` (the
// first on top), failing its `fail_at`-th allocation (0: none).
template <typename Stack, typename Function, typename String>
Outcome Run(TestHeap &heap, Function function,
            const std::vector<String> &arguments, size_t fail_at,
            size_t *made) {
  Outcome outcome{};
  {
    Stack stack;
    PushSentinel(stack);
    for (size_t i = arguments.size(); i-- > 0;) {
      stack.Push(arguments[i]);
    }
    heap.Restart(fail_at);
    stack.Call(function);
    *made = heap.made();
    heap.Restart(0);
    outcome.error_flag = stack.error_flag();
    outcome.depth = stack.Depth();
    if (!outcome.error_flag && outcome.depth == 2) {
      const auto result = stack.Pop();
      outcome.result.assign(reinterpret_cast<const char *>(result.data()),
                            result.size() * sizeof(result[0]));
    }
  }
  return outcome;
}

template <typename Stack, typename Function, typename String>
void SweepAllocations(const char *name, Function function,
                      const std::vector<String> &arguments,
                      const String &failure) {
  SCOPED_TRACE(name);
  TestHeap heap;
  const size_t live_before = heap.live();
  size_t calls = 0;
  const Outcome full = Run<Stack>(heap, function, arguments, 0, &calls);
  const std::string failed(reinterpret_cast<const char *>(failure.data()),
                           failure.size() * sizeof(failure[0]));
  // Arguments popped, the sentinel and the result left.
  ASSERT_FALSE(full.error_flag);
  ASSERT_EQ(full.depth, 2u);
  ASSERT_NE(full.result, failed) << "the good call must tell from a failure";
  ASSERT_GE(calls, 3u) << "work buffer, one string, result node at least";
  size_t failures_pushed = 0;
  for (size_t k = 1;; ++k) {
    size_t made = 0;
    // The sentinel's and the arguments' nodes are pushed before the count.
    const Outcome got = Run<Stack>(heap, function, arguments, k, &made);
    if (made < k) {
      EXPECT_EQ(k, calls + 1) << "a failed call made more allocations";
      break;
    }
    if (k == 1) {
      EXPECT_TRUE(got.error_flag) << "work buffer";
      EXPECT_EQ(got.depth, arguments.size() + 1) << "work buffer";
      continue;
    }
    EXPECT_FALSE(got.error_flag) << "allocation " << k;
    if (got.depth == 1) {
      EXPECT_EQ(k, made) << "only the result's node may drop the result";
      continue;
    }
    ASSERT_EQ(got.depth, 2u) << "allocation " << k;
    EXPECT_TRUE(got.result == full.result || got.result == failed)
        << "allocation " << k << " of " << made;
    failures_pushed += got.result == failed;
  }
  EXPECT_GT(failures_pushed, 0u) << "no failed allocation reached the result";
  EXPECT_EQ(heap.live(), live_before) << "blocks left behind";
}

// The arguments in their native form.
std::vector<WideString> Wide(std::initializer_list<const char16_t *> texts) {
  std::vector<WideString> out;
  for (const char16_t *text : texts) {
    out.push_back(W(text));
  }
  return out;
}
std::vector<ByteString> Bytes(std::initializer_list<const char *> texts) {
  std::vector<ByteString> out;
  for (const char *text : texts) {
    out.push_back(B(text));
  }
  return out;
}

// printf 'Secret plaintext 42' |
//   openssl enc -aes-128-ecb -K 6b657900000000000000000000000000 -base64
constexpr char kCipherText[] = "wa4Bx46q76QC9m9crq9auhVmXI7t2T5DxbjHucagy5M=";
constexpr char16_t kCipherTextWide[] =
    u"wa4Bx46q76QC9m9crq9auhVmXI7t2T5DxbjHucagy5M=";

TEST(ExportsOutOfMemoryTest, UnicodeExportsPushTheirDocumentedResult) {
  using S = InstallerStack;
  const WideString none;
  const WideString not_found = W(u"-1");
  // GBK "\xD6\xD0\xCE\xC4" for the two characters, then re-read.
  SweepAllocations<S>("GbkToUtf8", &GbkToUtf8, Wide({u"ab\u4E2D\u6587"}), none);
  SweepAllocations<S>("Utf8ToGbk", &Utf8ToGbk, Wide({u"Setup 1.0"}), none);
  SweepAllocations<S>("UrlEncode", &UrlEncode, Wide({u"a b\u4E2D"}), none);
  SweepAllocations<S>("AES_ECB_128_Encrypt", &AES_ECB_128_Encrypt,
                      Wide({u"Secret plaintext 42", u"key"}), none);
  SweepAllocations<S>("AES_ECB_128_Decrypt", &AES_ECB_128_Decrypt,
                      Wide({kCipherTextWide, u"key"}), none);
  SweepAllocations<S>("FindCharPos", &FindCharPos,
                      Wide({u"hello", u"lo", u"1"}), not_found);
  SweepAllocations<S>("rFindCharPos", &rFindCharPos,
                      Wide({u"hello", u"l", u"4"}), not_found);
  SweepAllocations<S>("substr", &substr, Wide({u"hello", u"1", u"3"}), none);
}

TEST(ExportsOutOfMemoryTest, AnsiExportsPushTheirDocumentedResult) {
  using S = AnsiInstallerStack;
  auto find = [](const char *name) { return FindAnsiExport(name); };
  const ByteString none;
  const ByteString not_found = B("-1");
  SweepAllocations<S>("GbkToUtf8", find("GbkToUtf8"),
                      Bytes({"ab\xD6\xD0\xCE\xC4"}), none);
  SweepAllocations<S>("Utf8ToGbk", find("Utf8ToGbk"), Bytes({"Setup 1.0"}),
                      none);
  SweepAllocations<S>("UrlEncode", find("UrlEncode"), Bytes({"a b\xD6\xD0"}),
                      none);
  SweepAllocations<S>("AES_ECB_128_Encrypt", find("AES_ECB_128_Encrypt"),
                      Bytes({"Secret plaintext 42", "key"}), none);
  SweepAllocations<S>("AES_ECB_128_Decrypt", find("AES_ECB_128_Decrypt"),
                      Bytes({kCipherText, "key"}), none);
  SweepAllocations<S>("FindCharPos", find("FindCharPos"),
                      Bytes({"hello", "lo", "1"}), not_found);
  SweepAllocations<S>("rFindCharPos", find("rFindCharPos"),
                      Bytes({"hello", "l", "4"}), not_found);
  SweepAllocations<S>("substr", find("substr"), Bytes({"hello", "1", "3"}),
                      none);
}

// The key and the plaintext in every form a call holds them: UTF-16 in the
// Unicode frame, bytes (code page 936, the host's ANSI code page) in both.
constexpr char kKey[] = "Kx7Qm2Zp9Lw4Rt6V";
constexpr char kPlaintext[] = "Secret plaintext: 7Hq2Mz9Wx4Jv";

std::vector<uint8_t> AsBytes(const char *ascii) {
  return std::vector<uint8_t>(ascii, ascii + std::strlen(ascii));
}
std::vector<uint8_t> AsUtf16(const char *ascii) {
  std::vector<uint8_t> out;
  for (const char *c = ascii; *c != 0; ++c) {
    out.push_back(static_cast<uint8_t>(*c));
    out.push_back(0);
  }
  return out;
}

WideString Widen(const char *ascii) {
  WideString text;
  for (const char *c = ascii; *c != 0; ++c) {
    text.Append(static_cast<char16_t>(*c));
  }
  return text;
}

// Runs `function` on the arguments with every freed block searched; gives
// the result, which must outlive the call on the stack only.
template <typename Stack, typename Function, typename String>
String CallWatched(TestHeap &heap, Function function,
                   const std::vector<String> &arguments) {
  Stack stack;
  for (size_t i = arguments.size(); i-- > 0;) {
    stack.Push(arguments[i]);
  }
  heap.Watch(
      {AsBytes(kKey), AsUtf16(kKey), AsBytes(kPlaintext), AsUtf16(kPlaintext)});
  stack.Call(function);
  heap.StopWatching();
  EXPECT_EQ(stack.Depth(), 1u);
  return stack.Pop();
}

TEST(ExportsWipeTest, NoFreedBlockHoldsTheKeyOrThePlaintext) {
  TestHeap heap;
  // Unicode: encrypt, then decrypt what it gave.
  const WideString cipher =
      CallWatched<InstallerStack, ExportFunction, WideString>(
          heap, &AES_ECB_128_Encrypt, {Widen(kPlaintext), Widen(kKey)});
  ASSERT_FALSE(cipher.empty());
  EXPECT_GE(heap.searched(), 3u); // the two argument nodes, the work buffer
  for (const std::string &found : heap.found()) {
    ADD_FAILURE() << "Unicode encrypt: " << found;
  }
  const WideString plain =
      CallWatched<InstallerStack, ExportFunction, WideString>(
          heap, &AES_ECB_128_Decrypt, {cipher, Widen(kKey)});
  EXPECT_EQ(plain, Widen(kPlaintext));
  for (const std::string &found : heap.found()) {
    ADD_FAILURE() << "Unicode decrypt: " << found;
  }

  // ANSI: the same through the byte frame.
  const ByteString ansi_cipher =
      CallWatched<AnsiInstallerStack, AnsiExportFunction, ByteString>(
          heap, FindAnsiExport("AES_ECB_128_Encrypt"),
          {B(kPlaintext), B(kKey)});
  ASSERT_FALSE(ansi_cipher.empty());
  for (const std::string &found : heap.found()) {
    ADD_FAILURE() << "ANSI encrypt: " << found;
  }
  const ByteString ansi_plain =
      CallWatched<AnsiInstallerStack, AnsiExportFunction, ByteString>(
          heap, FindAnsiExport("AES_ECB_128_Decrypt"), {ansi_cipher, B(kKey)});
  EXPECT_EQ(ansi_plain, B(kPlaintext));
  for (const std::string &found : heap.found()) {
    ADD_FAILURE() << "ANSI decrypt: " << found;
  }
}

} // namespace
} // namespace vornelix::plugin

#endif
