// The call frame of both plug-ins: every export on an installer stack
// built from the input, UTF-16 strings for the Unicode frame or byte
// strings of the ANSI code page for the ANSI one. The mechanics of a call
// are checked once, over the unit; what differs (the texts, the cut, how
// text is read) is each side's own.
//
// Input: a byte that picks the frame (even: Unicode, odd: ANSI), then,
// repeated while bytes are left (each round is one case):
//   string size (a size class byte, then maybe a 16- or 32-bit value): 1 to
//     9000, or one whose work buffer must fail (0, negative, above
//     kMaxStringSize);
//   flags: a null stack-top cell; nodes made for another string size than
//     the call passes; a staged failure of the work buffer or of the
//     result's node (the host allocator's failure injection);
//   depth (0 to 63), then that many texts, top first. Unicode: spelt as
//     bytes (one unit each), raw UTF-16 units, a unit repeated up to 20000
//     times, or the cipher text of a short text under a short key. ANSI:
//     raw bytes, bytes from an alphabet of ASCII, lead and second bytes of
//     code page 936 ("\" among them), a byte or a two-byte character
//     repeated up to 20000 times, or such a cipher text.
// Every export of the frame's table is then called on its own copy of that
// stack.
//
// Invariants after each call, with d the depth and p = min(pops, d), the
// pops and their kinds read from the export's row of kExportTable:
// - A string size whose work buffer cannot be had, or a staged failure of
//   it: the error flag is raised and every node is where and as it was.
// - A null stack-top cell: the flag stays clear and nothing is touched.
// - Otherwise the flag stays clear, exactly p nodes are gone and exactly one
//   node is pushed (none when its node is made to fail), lying directly on
//   the node that was below the arguments; every node below is unchanged,
//   byte for byte; the result is NUL-terminated within string size - 1
//   units and is what the export's own body pushes on a model frame that
//   hands it the arguments as the real frame must deliver them, and keeps
//   its one push cut as the real frame must cut it. Unicode: strings cut
//   to string size - 1 units, missing ones empty; numbers from their first
//   127 units, missing ones 0; texts cross into code page 936 bytes, a
//   text that has no form there is lost. ANSI: strings cut to string
//   size - 1 bytes without splitting a character (stepping from the first
//   byte); numbers from their first 127 bytes; texts read strictly in the
//   ANSI code page (bytes that are not text are lost), results written
//   back only where they come back whole, "" otherwise. Whatever loses an
//   argument gives the failure result ("" or -1), never work on "": a key
//   of bytes that are not text is refused, not read as no key. The body
//   pops in the kinds and order of the export's row and pushes once.
//   (The body's work itself is proven by the unit tests, the differential
//   suite and the other fuzzers; here it only says what the frame must
//   carry, so that a new export is checked with no edit here.)
// - An export whose row takes a key keeps secrets: every argument node it
//   pops is freed with the units it was read from cleared.
// Leaks (a popped node not freed) are LeakSanitizer's to report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "common/basic_string.h"
#include "encoding/codepage.h"
#include "fuzz_input.h"
#include "platform/platform.h"
#include "plugin/ansi_frame.h"
#include "plugin/export_bodies.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/exports.h"
#include "plugin/frame.h"
#include "test_platform/test_heap.h"

namespace {

using vornelix::ByteString;
using vornelix::WideString;
using vornelix::fuzz::FuzzInput;
using vornelix::plugin::ExportFacts;
using vornelix::plugin::ValueKind;

// A cipher text as a Unicode installer gets it, for inputs that get past
// the cipher; "" where the text or key has no code page 936 form.
WideString Through(ByteString (*work)(const ByteString &, const ByteString &),
                   const WideString &text, const WideString &key) {
  const vornelix::Result<ByteString> text_gbk =
      vornelix::encoding::WideToGbk(text);
  const vornelix::Result<ByteString> key_gbk =
      vornelix::encoding::WideToGbk(key);
  return text_gbk.ok() && key_gbk.ok()
             ? vornelix::encoding::GbkToWide(
                   work(text_gbk.value, key_gbk.value))
                   .value
             : WideString();
}

bool WorkBufferPossible(int32_t string_size) {
  return string_size >= 1 && string_size <= vornelix::plugin::kMaxStringSize;
}

int32_t ReadStringSize(FuzzInput &input) {
  static const int32_t kCommon[] = {
      1,  2,  3,  4,   5,   6,   7,   8,    9,    16,   17,   24,   25,
      44, 45, 64, 127, 128, 129, 256, 1023, 1024, 1025, 4096, 8192, 9000};
  static const int32_t kFailing[] = {
      0, -1, -2, INT32_MIN, 0x40000000, 0x40000001, 0x7FFFFFFE, INT32_MAX};
  const uint8_t kind = input.Byte();
  if (kind < 160) {
    return kCommon[kind % (sizeof kCommon / sizeof kCommon[0])];
  }
  if (kind < 224) {
    return 1 + input.U16() % 9000;
  }
  if (kind < 240) {
    return kFailing[kind % (sizeof kFailing / sizeof kFailing[0])];
  }
  // Any other failing size: negative, or beyond what 32 bits of bytes hold.
  const uint32_t raw = input.U32();
  return kind % 2 == 0 ? -1 - static_cast<int32_t>(raw & 0x7FFFFFFF)
                       : 0x40000000 + static_cast<int32_t>(raw % 0x40000000);
}

// --- The Unicode frame's texts and work -----------------------------------
namespace unicode {

using vornelix::fuzz::Units;
constexpr size_t kNumberUnits = 127;

WideString ReadText(FuzzInput &input) {
  const uint8_t kind = input.Byte();
  switch (kind % 4) {
  case 0: { // bytes, one unit each: ASCII, numbers, Base64
    const ByteString bytes = input.Bytes(input.Byte());
    WideString text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      text.Append(static_cast<char16_t>(bytes[i]));
    }
    return text;
  }
  case 1: // raw UTF-16: CJK, surrogates, anything
    return input.Units(input.Byte());
  case 2: { // long texts around the string-size limits
    static const char16_t kUnits[] = {u'a',   u'0',   u' ',   u'%',
                                      0x4E2D, 0xD800, 0x20AC, u'='};
    const uint8_t pick = input.Byte();
    const char16_t unit =
        pick < 0xF0 ? kUnits[pick % 8] : static_cast<char16_t>(input.U16());
    const std::vector<char16_t> units(input.U16() % 20001, unit);
    return WideString(units.data(), units.size());
  }
  default: { // a cipher text, so that decryption gets past the cipher
    const ByteString key_bytes = input.Bytes(input.Byte() % 20);
    const ByteString plain_bytes = input.Bytes(input.Byte());
    WideString key, plain;
    for (size_t i = 0; i < key_bytes.size(); ++i) {
      key.Append(static_cast<char16_t>(key_bytes[i]));
    }
    for (size_t i = 0; i < plain_bytes.size(); ++i) {
      plain.Append(static_cast<char16_t>(plain_bytes[i]));
    }
    return Through(vornelix::plugin::EncryptWork, plain, key);
  }
  }
}

WideString Cut(const WideString &text, int32_t string_size) {
  const size_t limit =
      string_size > 0 ? static_cast<size_t>(string_size) - 1 : 0;
  return WideString::FromBounded(text.data(),
                                 text.size() < limit ? text.size() : limit);
}

WideString Decimal(int32_t value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  WideString text;
  for (int i = 0; i < length; ++i) {
    text.Append(static_cast<char16_t>(digits[i]));
  }
  return text;
}

// A number argument as the frame reads it: its first 127 units.
int32_t Number(const WideString &text, int32_t /*string_size*/) {
  const WideString head = WideString::FromBounded(
      text.data(), text.size() < kNumberUnits ? text.size() : kNumberUnits);
  return vornelix::plugin::ParseNumber(head.data());
}

} // namespace unicode

// --- The ANSI frame's texts and work --------------------------------------
namespace ansi {

constexpr size_t kNumberBytes = 127;

ByteString ReadText(FuzzInput &input) {
  const uint8_t kind = input.Byte();
  switch (kind % 4) {
  case 0: // raw bytes (the stack keeps them up to a NUL)
    return input.Bytes(input.Byte());
  case 1: { // ASCII, lead and second bytes, "\", digits
    static const uint8_t kAlphabet[] = {'a',  '\\', '0',  '1',  ' ',
                                        0x81, 0xD6, 0xD0, 0x5C, 0xFF};
    const ByteString picks = input.Bytes(input.Byte());
    ByteString text;
    for (size_t i = 0; i < picks.size(); ++i) {
      text.Append(kAlphabet[picks[i] % sizeof kAlphabet]);
    }
    return text;
  }
  case 2: { // long texts around the string-size limits
    const uint8_t pick = input.Byte();
    const size_t count = input.U16() % 20001;
    ByteString text;
    if (pick % 3 == 0) {
      text.Append('a'); // an odd start puts the characters across the cut
    }
    for (size_t i = 0; i < count; ++i) {
      if (pick % 3 == 2) {
        text.Append('x');
      } else {
        text.Append(0xD6);
        text.Append(0xD0);
      }
    }
    return text;
  }
  default: { // a cipher text, so that decryption gets past the cipher
    const ByteString key_bytes = input.Bytes(input.Byte() % 20);
    const ByteString plain_bytes = input.Bytes(input.Byte());
    WideString key, plain;
    for (size_t i = 0; i < key_bytes.size(); ++i) {
      key.Append(static_cast<char16_t>(key_bytes[i] & 0x7F));
    }
    for (size_t i = 0; i < plain_bytes.size(); ++i) {
      plain.Append(static_cast<char16_t>(plain_bytes[i] & 0x7F));
    }
    const WideString cipher =
        Through(vornelix::plugin::EncryptWork, plain, key);
    ByteString text;
    for (size_t i = 0; i < cipher.size(); ++i) {
      text.Append(static_cast<uint8_t>(cipher[i]));
    }
    return text;
  }
  }
}

// Up to `limit` bytes, and fewer where a character of the ANSI code page
// would be split: characters are found from the first byte.
ByteString Cut(const ByteString &text, size_t limit) {
  size_t end = 0;
  for (size_t i = 0; i < text.size() && i < limit;) {
    const size_t step =
        vornelix::platform::AnsiCharacterSize(text.data() + i, text.size() - i);
    if (i + step > limit) {
      break;
    }
    i += step;
    end = i;
  }
  return ByteString(text.data(), end);
}

// The bytes read strictly as text of the ANSI code page; false for bytes
// that are not text there.
bool Read(const ByteString &bytes, WideString *text) {
  const int32_t count = static_cast<int32_t>(bytes.size());
  std::vector<char16_t> units(bytes.size() + 1);
  const vornelix::Result<int32_t> length = vornelix::platform::AnsiToWideStrict(
      bytes.data(), count, units.data(), static_cast<int32_t>(units.size()));
  *text = WideString(units.data(),
                     length.ok() ? static_cast<size_t>(length.value) : 0);
  return length.ok();
}

// The text's bytes when they read back as the very text, else "".
ByteString Hold(const WideString &text) {
  const int32_t count = static_cast<int32_t>(text.size());
  std::vector<uint8_t> bytes(2 * text.size() + 1);
  const int32_t length = vornelix::platform::WideToAnsi(
      text.data(), count, bytes.data(), static_cast<int32_t>(bytes.size()));
  const ByteString held(bytes.data(),
                        length > 0 ? static_cast<size_t>(length) : 0);
  WideString back;
  return Read(held, &back) && back == text ? held : ByteString();
}

ByteString Decimal(int32_t value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  return ByteString(reinterpret_cast<const uint8_t *>(digits),
                    static_cast<size_t>(length));
}

std::string Hex(const ByteString &bytes) {
  std::string out;
  char pair[4];
  for (size_t i = 0; i < bytes.size() && i < 64; ++i) {
    std::snprintf(pair, sizeof pair, "%02X ", bytes[i]);
    out += pair;
  }
  return out;
}

// A number argument as the frame reads it: its first 127 bytes, fewer
// where the string size is smaller, cut as a string is.
size_t NumberBytes(int32_t string_size) {
  return static_cast<size_t>(string_size) < kNumberBytes + 1
             ? static_cast<size_t>(string_size) - 1
             : kNumberBytes;
}
int32_t Number(const ByteString &text, int32_t string_size) {
  // The string keeps a terminator after its bytes.
  return vornelix::plugin::ParseNumber(
      Cut(text, NumberBytes(string_size)).data());
}

} // namespace ansi

// --- The mechanics of one call, once for both frames -----------------------

// What each side's strings are: how an argument is cut and read, how a
// text crosses into code page 936 bytes and back, how a result is cut.
struct UnicodeSide {
  using String = WideString;
  using Stack = vornelix::plugin::InstallerStack;
  using Node = vornelix::plugin::StackNode;
  using Unit = char16_t;
  static const auto &Entries() { return vornelix::plugin::kExports; }
  static String ReadText(FuzzInput &input) { return unicode::ReadText(input); }
  static String Cut(const String &text, int32_t string_size) {
    return unicode::Cut(text, string_size);
  }
  static int32_t Number(const String &text, int32_t string_size) {
    return unicode::Number(text, string_size);
  }
  static size_t NumberUnits(int32_t /*string_size*/) {
    return unicode::kNumberUnits;
  }
  // *lost for a text that has no code page 936 form.
  static ByteString ToGbk(const String &text, bool *lost) {
    const vornelix::Result<ByteString> gbk =
        vornelix::encoding::WideToGbk(text);
    *lost = *lost || !gbk.ok();
    return gbk.ok() ? gbk.value : ByteString();
  }
  static String FromGbk(const ByteString &gbk) {
    return vornelix::encoding::GbkToWide(gbk).value;
  }
  static String Decimal(int32_t value) { return unicode::Decimal(value); }
  static std::string Show(const String &text) { return unicode::Units(text); }
};

struct AnsiSide {
  using String = ByteString;
  using Stack = vornelix::plugin::AnsiInstallerStack;
  using Node = vornelix::plugin::AnsiStackNode;
  using Unit = uint8_t;
  static const auto &Entries() { return vornelix::plugin::kAnsiExports; }
  static String ReadText(FuzzInput &input) { return ansi::ReadText(input); }
  static String Cut(const String &bytes, int32_t string_size) {
    return ansi::Cut(bytes, static_cast<size_t>(string_size) - 1);
  }
  static int32_t Number(const String &bytes, int32_t string_size) {
    return ansi::Number(bytes, string_size);
  }
  static size_t NumberUnits(int32_t string_size) {
    return ansi::NumberBytes(string_size);
  }
  // Read strictly, then into code page 936: *lost for bytes that are not
  // text, or text that has no form there.
  static ByteString ToGbk(const String &bytes, bool *lost) {
    WideString text;
    if (!ansi::Read(bytes, &text)) {
      *lost = true;
      return ByteString();
    }
    return UnicodeSide::ToGbk(text, lost);
  }
  static String FromGbk(const ByteString &gbk) {
    const vornelix::Result<WideString> text =
        vornelix::encoding::GbkToWide(gbk);
    return text.ok() ? ansi::Hold(text.value) : ByteString();
  }
  static String Decimal(int32_t value) { return ansi::Decimal(value); }
  static std::string Show(const String &bytes) { return ansi::Hex(bytes); }
};

// The frame an export's body is given to say what the real frame must
// leave: it hands out the arguments as the real frame must deliver them
// (the stack's stored strings, cut and read by the side's rules), and
// keeps the one push, cut. It holds the body to its row of the export
// table: the kinds and order of the pops, one push.
template <typename Side> class ModelFrame {
public:
  using NativeString = typename Side::String;

  ModelFrame(const ExportFacts &facts, const std::vector<NativeString> &stored,
             int32_t string_size)
      : facts_(facts), stored_(stored), string_size_(string_size) {}

  bool ok() const { return true; }
  NativeString PopNative() {
    const size_t k = Next(false);
    return k < stored_.size() ? Side::Cut(stored_[k], string_size_)
                              : NativeString();
  }
  ByteString PopGbk() { return Side::ToGbk(PopNative(), &lost_); }
  int32_t PopNumber() {
    const size_t k = Next(true);
    return k < stored_.size() ? Side::Number(stored_[k], string_size_) : 0;
  }
  void PushGbk(const ByteString &gbk) { Keep(Side::FromGbk(gbk)); }
  void PushNative(const NativeString &text) { Keep(text); }
  void PushNumber(int32_t value) { Keep(Side::Decimal(value)); }
  bool lost_argument() const { return lost_; }
  void KeepSecret() {}

  // What the real frame must have pushed.
  NativeString Result() const {
    VX_FUZZ_CHECK(pops_ == facts_.pop_count && pushes_ == 1,
                  "%s: %zu pops and %zu pushes, its row has %zu and 1",
                  facts_.name, pops_, pushes_, facts_.pop_count);
    // A lost argument is never worked on as "": a key that cannot be read
    // would pass the text through unencrypted.
    const NativeString failure =
        facts_.pushes == ValueKind::kNumber
            ? Side::Decimal(vornelix::search::kNotFound)
            : NativeString();
    VX_FUZZ_CHECK(!lost_ || result_ == failure,
                  "%s: an argument is lost, yet it pushes [%s]", facts_.name,
                  Side::Show(result_).c_str());
    return result_;
  }

private:
  size_t Next(bool number) {
    VX_FUZZ_CHECK(pops_ < facts_.pop_count &&
                      (facts_.pops[pops_].kind == ValueKind::kNumber) == number,
                  "%s: pop %zu is not of its row's kind", facts_.name, pops_);
    return pops_++;
  }
  void Keep(const NativeString &text) {
    ++pushes_;
    result_ = Side::Cut(text, string_size_);
  }

  const ExportFacts &facts_;
  const std::vector<NativeString> &stored_;
  int32_t string_size_;
  size_t pops_ = 0;
  size_t pushes_ = 0;
  bool lost_ = false;
  NativeString result_;
};

enum class Staged { kNone, kWorkBuffer, kResultNode };

template <typename String> struct Case {
  int32_t call_size;
  int32_t node_size;
  bool null_cell;
  Staged staged;
  std::vector<String> texts; // top first
};

// The argument nodes of a call that keeps secrets, each with the bytes of
// its text that the frame reads: the heap must get them back cleared. The
// first block handed back that holds a node's text is that node's own;
// later blocks may reuse its address, so it is watched no longer.
struct Watched {
  const uint8_t *text;
  size_t bytes;
};
std::vector<Watched> g_watched;
const char *g_watched_export = "";

void ReleaseWatched(const void *block, size_t bytes) {
  const auto *begin = static_cast<const uint8_t *>(block);
  for (Watched &node : g_watched) {
    if (node.text != nullptr && node.text >= begin &&
        node.text < begin + bytes) {
      for (size_t i = 0; i < node.bytes; ++i) {
        VX_FUZZ_CHECK(node.text[i] == 0,
                      "%s: a popped argument is freed uncleared at byte %zu",
                      g_watched_export, i);
      }
      node.text = nullptr;
    }
  }
}

// A node's bytes as the stack allocated them, to prove them untouched.
template <typename Side>
std::vector<uint8_t> Snapshot(const typename Side::Node *node,
                              int32_t node_size) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(node);
  return std::vector<uint8_t>(
      bytes, bytes + offsetof(typename Side::Node, text) +
                 static_cast<size_t>(node_size) * sizeof(typename Side::Unit));
}

template <typename Side, typename Entry, typename Body>
void CheckCall(const Entry &entry, const Body &body,
               const Case<typename Side::String> &c) {
  using String = typename Side::String;
  using Node = typename Side::Node;
  using Unit = typename Side::Unit;
  typename Side::Stack stack(c.node_size);
  for (size_t k = c.texts.size(); k > 0; --k) {
    VX_FUZZ_CHECK(stack.Push(c.texts[k - 1]), "stack node");
  }
  std::vector<const Node *> nodes;
  std::vector<std::vector<uint8_t>> before;
  std::vector<String> stored;
  for (const Node *node = stack.Top(); node != nullptr; node = node->next) {
    nodes.push_back(node);
    before.push_back(Snapshot<Side>(node, c.node_size));
    stored.push_back(
        String::FromTerminated(reinterpret_cast<const Unit *>(node->text)));
  }
  const size_t depth = nodes.size();
  const ExportFacts &facts = *entry.facts;

  // The frame reads at most string size - 1 units of a string, and a
  // number's first units.
  const bool secret = facts.Count(ValueKind::kKey) > 0 &&
                      WorkBufferPossible(c.call_size) && !c.null_cell;
  g_watched.clear();
  for (size_t k = 0; secret && k < depth && k < facts.pop_count; ++k) {
    const size_t limit = facts.pops[k].kind == ValueKind::kNumber
                             ? Side::NumberUnits(c.call_size)
                             : static_cast<size_t>(c.call_size) - 1;
    const size_t read = stored[k].size() < limit ? stored[k].size() : limit;
    g_watched.push_back({reinterpret_cast<const uint8_t *>(nodes[k]->text),
                         read * sizeof(Unit)});
  }
  g_watched_export = entry.name;
  vornelix::test::TestHeap heap;
  heap.Observe(&ReleaseWatched);

  if (c.staged == Staged::kWorkBuffer) {
    vornelix::test::FailNodeAllocations(0, 1);
  } else if (c.staged == Staged::kResultNode) {
    vornelix::test::FailNodeAllocations(1, 1);
  }
  bool flag;
  if (c.null_cell) {
    vornelix::plugin::ExecutionFlags flags{};
    vornelix::plugin::ExtraParameters extra{&flags};
    typename Side::Stack::NodeUnit variables[1] = {};
    entry.function(nullptr, c.call_size, variables, nullptr, &extra);
    flag = flags.exec_error != 0;
  } else {
    stack.Call(entry.function, c.call_size);
    flag = stack.error_flag();
  }
  vornelix::test::FailNodeAllocations(0, 0);
  heap.Observe(nullptr);
  g_watched.clear();

  const bool no_buffer =
      !WorkBufferPossible(c.call_size) || c.staged == Staged::kWorkBuffer;
  VX_FUZZ_CHECK(flag == no_buffer, "%s, string size %d: error flag %d",
                entry.name, c.call_size, flag ? 1 : 0);
  size_t popped = 0;
  size_t pushed = 0;
  if (!no_buffer && !c.null_cell) {
    const size_t pops = facts.pop_count;
    popped = pops < depth ? pops : depth;
    pushed = c.staged == Staged::kResultNode ? 0 : 1;
  }
  VX_FUZZ_CHECK(stack.Depth() == depth - popped + pushed,
                "%s, string size %d, depth %zu: depth %zu after the call",
                entry.name, c.call_size, depth, stack.Depth());
  const Node *below = popped < depth ? nodes[popped] : nullptr;
  const Node *first_kept = pushed == 1 ? stack.Top()->next : stack.Top();
  VX_FUZZ_CHECK(first_kept == below,
                "%s, string size %d: the result does not lie on "
                "the node below the arguments",
                entry.name, c.call_size);
  size_t k = popped;
  for (const Node *node = below; node != nullptr; node = node->next, ++k) {
    VX_FUZZ_CHECK(node == nodes[k] &&
                      Snapshot<Side>(node, c.node_size) == before[k],
                  "%s, string size %d: node %zu below the arguments changed",
                  entry.name, c.call_size, k);
  }
  if (pushed == 0) {
    return;
  }

  // The result: terminated within string size - 1 units (ASan guards the
  // node's end), and what the export's body pushes on the model frame.
  const auto *text = reinterpret_cast<const Unit *>(stack.Top()->text);
  size_t length = 0;
  while (length < static_cast<size_t>(c.call_size) && text[length] != 0) {
    ++length;
  }
  VX_FUZZ_CHECK(
      length < static_cast<size_t>(c.call_size),
      "%s, string size %d: result not terminated within the string size",
      entry.name, c.call_size);
  const String result(text, length);
  ModelFrame<Side> model(facts, stored, c.call_size);
  body.run(model);
  const String expected = model.Result();
  VX_FUZZ_CHECK(result == expected,
                "%s, string size %d: result of %zu units [%s], expected %zu "
                "[%s]",
                entry.name, c.call_size, result.size(),
                Side::Show(result).c_str(), expected.size(),
                Side::Show(expected).c_str());
}

template <typename Side> void RunCases(FuzzInput &input) {
  do {
    Case<typename Side::String> c;
    c.call_size = ReadStringSize(input);
    const uint8_t flags = input.Byte();
    c.null_cell = (flags & 0x01) != 0;
    // Nodes are made for the call's size, as the installer makes them,
    // unless asked otherwise or the call's size could not make any.
    c.node_size = c.call_size;
    if ((flags & 0x02) != 0 || !WorkBufferPossible(c.call_size) ||
        c.call_size > 9000) {
      c.node_size = 1 + input.U16() % 9000;
    }
    switch ((flags >> 2) & 0x07) {
    case 1:
      c.staged = Staged::kWorkBuffer;
      break;
    case 2:
      c.staged = Staged::kResultNode;
      break;
    default:
      c.staged = Staged::kNone;
    }
    const size_t depth = input.Byte() % 64;
    for (size_t i = 0; i < depth; ++i) {
      c.texts.push_back(Side::ReadText(input));
    }
    // Both tables follow the export list's order.
    const auto &bodies = vornelix::plugin::kExportBodies<ModelFrame<Side>>;
    for (size_t i = 0; i < vornelix::plugin::kExportCount; ++i) {
      const auto &entry = Side::Entries()[i];
      VX_FUZZ_CHECK(std::strcmp(entry.name, bodies[i].name) == 0,
                    "export %zu: %s, body of %s", i, entry.name,
                    bodies[i].name);
      CheckCall<Side>(entry, bodies[i], c);
    }
  } while (!input.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  if (input.Byte() % 2 == 0) {
    RunCases<UnicodeSide>(input);
  } else {
    RunCases<AnsiSide>(input);
  }
  return 0;
}
