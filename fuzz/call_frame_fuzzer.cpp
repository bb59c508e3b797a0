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
//   units and equals the export's work on the arguments as the frame must
//   deliver them, cut like them. Unicode: strings cut to string size - 1
//   units, missing ones empty; numbers from their first 127 units, missing
//   ones 0. ANSI: strings cut to string size - 1 bytes without splitting a
//   character (stepping from the first byte); numbers from their first 127
//   bytes; texts read strictly in the ANSI code page (bytes that are not
//   text read as "" and make the cipher exports give ""), results written
//   back only where they come back whole, "" otherwise.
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
#include "platform/host/heap_control.h"
#include "platform/platform.h"
#include "plugin/ansi_frame.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/exports.h"
#include "plugin/frame.h"
#include "search/byte_search.h"
#include "search/search.h"

namespace {

using vornelix::ByteString;
using vornelix::WideString;
using vornelix::fuzz::FuzzInput;
using vornelix::plugin::ExportFacts;
using vornelix::plugin::ValueKind;

// The work on code page 936 bytes as a Unicode installer reaches it: a
// text that has none is lost, and its export gives "".
WideString Through(ByteString (*work)(const ByteString &),
                   const WideString &text) {
  const vornelix::Result<ByteString> gbk = vornelix::encoding::WideToGbk(text);
  return gbk.ok() ? vornelix::encoding::GbkToWide(work(gbk.value)).value
                  : WideString();
}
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
constexpr int32_t kNumberUnits = 127;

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

// The arguments as the frame must deliver them, in the kinds the export's
// row gives: texts[k] is the k-th node from the top, already stored cut by
// the stack that made it.
struct Arguments {
  std::vector<WideString> texts; // the k-th argument if a string
  std::vector<int32_t> numbers;  // the k-th argument if a number

  Arguments(const ExportFacts &facts, const std::vector<WideString> &stored,
            int32_t string_size) {
    for (size_t k = 0; k < facts.pop_count; ++k) {
      const bool given = k < stored.size();
      if (facts.pops[k].kind == ValueKind::kNumber) {
        texts.emplace_back();
        numbers.push_back(given ? Number(stored[k]) : 0);
      } else {
        texts.push_back(given ? Cut(stored[k], string_size) : WideString());
        numbers.push_back(0);
      }
    }
  }

  static int32_t Number(const WideString &text) {
    const WideString head = WideString::FromBounded(
        text.data(), text.size() < kNumberUnits ? text.size() : kNumberUnits);
    return vornelix::plugin::ParseNumber(head.data());
  }
};

// What each export's work gives for its arguments; which of them is a
// string and which a number is the table's to say.
struct Expectation {
  const char *name;
  WideString (*work)(const Arguments &);
};

const Expectation kExpectations[] = {
    {"GbkToUtf8",
     [](const Arguments &a) {
       return Through(vornelix::plugin::GbkToUtf8Work, a.texts[0]);
     }},
    {"Utf8ToGbk",
     [](const Arguments &a) {
       return Through(vornelix::plugin::Utf8ToGbkWork, a.texts[0]);
     }},
    {"UrlEncode",
     [](const Arguments &a) {
       return Through(vornelix::plugin::UrlEncodeWork, a.texts[0]);
     }},
    {"AES_ECB_128_Encrypt",
     [](const Arguments &a) {
       return Through(vornelix::plugin::EncryptWork, a.texts[0], a.texts[1]);
     }},
    {"AES_ECB_128_Decrypt",
     [](const Arguments &a) {
       return Through(vornelix::plugin::DecryptWork, a.texts[0], a.texts[1]);
     }},
    {"FindCharPos",
     [](const Arguments &a) {
       return Decimal(
           vornelix::search::FindFrom(a.texts[0], a.texts[1], a.numbers[2]));
     }},
    {"rFindCharPos",
     [](const Arguments &a) {
       return Decimal(vornelix::search::FindLastFrom(a.texts[0], a.texts[1],
                                                     a.numbers[2]));
     }},
    {"substr",
     [](const Arguments &a) {
       return vornelix::search::Substring(a.texts[0], a.numbers[1],
                                          a.numbers[2]);
     }},
};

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

// The arguments as the frame must deliver them: texts[k] is the k-th node
// from the top, as the stack that made it stored it.
struct Arguments {
  const std::vector<ByteString> &texts;
  int32_t string_size;

  ByteString Bytes(size_t k) const {
    return k < texts.size()
               ? Cut(texts[k], static_cast<size_t>(string_size) - 1)
               : ByteString();
  }
  // The text of argument k, "" for bytes that are not text.
  WideString Text(size_t k) const {
    WideString text;
    Read(Bytes(k), &text);
    return text;
  }
  bool NotText(size_t k) const {
    WideString text;
    return !Read(Bytes(k), &text);
  }
  int32_t Number(size_t k) const {
    if (k >= texts.size()) {
      return 0;
    }
    const size_t bound = static_cast<size_t>(string_size) < kNumberBytes + 1
                             ? static_cast<size_t>(string_size) - 1
                             : kNumberBytes;
    // The string keeps a terminator after its bytes.
    return vornelix::plugin::ParseNumber(Cut(texts[k], bound).data());
  }
};

struct Expectation {
  const char *name;
  ByteString (*work)(const Arguments &);
};

const Expectation kExpectations[] = {
    {"GbkToUtf8",
     [](const Arguments &a) {
       return Hold(Through(vornelix::plugin::GbkToUtf8Work, a.Text(0)));
     }},
    {"Utf8ToGbk",
     [](const Arguments &a) {
       return Hold(Through(vornelix::plugin::Utf8ToGbkWork, a.Text(0)));
     }},
    {"UrlEncode",
     [](const Arguments &a) {
       return Hold(Through(vornelix::plugin::UrlEncodeWork, a.Text(0)));
     }},
    // A text or key of bytes that are not text is refused, never read as
    // the empty text or no key.
    {"AES_ECB_128_Encrypt",
     [](const Arguments &a) {
       return a.NotText(0) || a.NotText(1)
                  ? ByteString()
                  : Hold(Through(vornelix::plugin::EncryptWork, a.Text(0),
                                 a.Text(1)));
     }},
    {"AES_ECB_128_Decrypt",
     [](const Arguments &a) {
       return a.NotText(0) || a.NotText(1)
                  ? ByteString()
                  : Hold(Through(vornelix::plugin::DecryptWork, a.Text(0),
                                 a.Text(1)));
     }},
    {"FindCharPos",
     [](const Arguments &a) {
       return Decimal(
           vornelix::search::FindFrom(a.Bytes(0), a.Bytes(1), a.Number(2)));
     }},
    {"rFindCharPos",
     [](const Arguments &a) {
       return Decimal(
           vornelix::search::FindLastFrom(a.Bytes(0), a.Bytes(1), a.Number(2)));
     }},
    {"substr",
     [](const Arguments &a) {
       return vornelix::search::Substring(a.Bytes(0), a.Number(1), a.Number(2));
     }},
};

} // namespace ansi

// --- The mechanics of one call, once for both frames -----------------------

template <typename Table>
const auto &ExpectationFor(const Table &table, const char *name) {
  for (const auto &expectation : table) {
    if (std::strcmp(expectation.name, name) == 0) {
      return expectation;
    }
  }
  VX_FUZZ_CHECK(false, "export %s has no expectation here", name);
  return table[0];
}

struct UnicodeSide {
  using String = WideString;
  using Stack = vornelix::plugin::InstallerStack;
  using Node = vornelix::plugin::StackNode;
  using Unit = char16_t;
  static const auto &Entries() { return vornelix::plugin::kExports; }
  static String ReadText(FuzzInput &input) { return unicode::ReadText(input); }
  static String Expected(const char *name, const ExportFacts &facts,
                         const std::vector<String> &stored,
                         int32_t string_size) {
    const unicode::Arguments arguments(facts, stored, string_size);
    return unicode::Cut(
        ExpectationFor(unicode::kExpectations, name).work(arguments),
        string_size);
  }
  static std::string Show(const String &text) { return unicode::Units(text); }
};

struct AnsiSide {
  using String = ByteString;
  using Stack = vornelix::plugin::AnsiInstallerStack;
  using Node = vornelix::plugin::AnsiStackNode;
  using Unit = uint8_t;
  static const auto &Entries() { return vornelix::plugin::kAnsiExports; }
  static String ReadText(FuzzInput &input) { return ansi::ReadText(input); }
  static String Expected(const char *name, const ExportFacts & /*facts*/,
                         const std::vector<String> &stored,
                         int32_t string_size) {
    const ansi::Arguments arguments{stored, string_size};
    return ansi::Cut(ExpectationFor(ansi::kExpectations, name).work(arguments),
                     static_cast<size_t>(string_size) - 1);
  }
  static std::string Show(const String &bytes) { return ansi::Hex(bytes); }
};

enum class Staged { kNone, kWorkBuffer, kResultNode };

template <typename String> struct Case {
  int32_t call_size;
  int32_t node_size;
  bool null_cell;
  Staged staged;
  std::vector<String> texts; // top first
};

// A node's bytes as the stack allocated them, to prove them untouched.
template <typename Side>
std::vector<uint8_t> Snapshot(const typename Side::Node *node,
                              int32_t node_size) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(node);
  return std::vector<uint8_t>(
      bytes, bytes + offsetof(typename Side::Node, text) +
                 static_cast<size_t>(node_size) * sizeof(typename Side::Unit));
}

template <typename Side, typename Entry>
void CheckCall(const Entry &entry, const Case<typename Side::String> &c) {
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

  if (c.staged == Staged::kWorkBuffer) {
    vornelix::platform::host::FailNodeAllocations(0, 1);
  } else if (c.staged == Staged::kResultNode) {
    vornelix::platform::host::FailNodeAllocations(1, 1);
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
  vornelix::platform::host::FailNodeAllocations(0, 0);

  const bool no_buffer =
      !WorkBufferPossible(c.call_size) || c.staged == Staged::kWorkBuffer;
  VX_FUZZ_CHECK(flag == no_buffer, "%s, string size %d: error flag %d",
                entry.name, c.call_size, flag ? 1 : 0);
  size_t popped = 0;
  size_t pushed = 0;
  if (!no_buffer && !c.null_cell) {
    const size_t pops = entry.facts->pop_count;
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
  // node's end), and what the export's work gives, cut.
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
  const String expected =
      Side::Expected(entry.name, *entry.facts, stored, c.call_size);
  VX_FUZZ_CHECK(result == expected,
                "%s, string size %d: result [%s], expected [%s]", entry.name,
                c.call_size, Side::Show(result).c_str(),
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
    for (const auto &entry : Side::Entries()) {
      CheckCall<Side>(entry, c);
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
