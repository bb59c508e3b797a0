// The ANSI call frame: every ANSI export on a byte stack built from the
// input, as an installer built without Unicode builds it.
//
// Input, repeated while bytes are left (each round is one case):
//   string size (a size class byte, then maybe a 16- or 32-bit value): 1 to
//     9000, or one whose work buffer must fail (0, negative, above
//     0x3FFFFFFF);
//   flags: a null stack-top cell; nodes made for another string size than
//     the call passes; a staged failure of the work buffer or of the
//     result's node (the host allocator's failure injection);
//   depth (0 to 63), then that many byte strings, top first: raw bytes,
//     bytes from an alphabet of ASCII, lead and second bytes of code page
//     936 ("\" among them), a byte or a two-byte character repeated up to
//     20000 times, or the cipher text of a short text under a short key.
// Every export of kAnsiExports is then called on its own copy of that
// stack.
//
// Invariants after each call, with d the depth and p = min(pops, d):
// - A string size whose work buffer cannot be had, or a staged failure of
//   it: the error flag is raised and every node is where and as it was.
// - A null stack-top cell: the flag stays clear and nothing is touched.
// - Otherwise the flag stays clear, exactly p nodes are gone and exactly one
//   node is pushed (none when its node is made to fail), lying directly on
//   the node that was below the arguments; every node below is unchanged,
//   byte for byte; the result is NUL-terminated within string size - 1
//   bytes and equals the export's work on the arguments as the frame must
//   deliver them: strings cut to string size - 1 bytes without splitting a
//   character (stepping from the first byte), missing ones empty;
//   numbers from their first 127 bytes, missing ones 0; texts read strictly
//   in the ANSI code page (bytes that are not text read as "" and make the
//   cipher exports give ""), results written back only where they come
//   back whole, "" otherwise; the result cut like the arguments.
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
#include "fuzz_input.h"
#include "platform/host/heap_control.h"
#include "platform/platform.h"
#include "plugin/ansi_exports.h"
#include "plugin/ansi_frame.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/frame.h"
#include "search/byte_search.h"

namespace {

using vornelix::ByteString;
using vornelix::WideString;
using vornelix::fuzz::FuzzInput;
using vornelix::plugin::AnsiExportEntry;
using vornelix::plugin::AnsiInstallerStack;
using vornelix::plugin::AnsiStackNode;

constexpr int32_t kLargestStringSize = vornelix::plugin::kMaxStringSize;
constexpr size_t kNumberBytes = 127;

bool WorkBufferPossible(int32_t string_size) {
  return string_size >= 1 && string_size <= kLargestStringSize;
}

int32_t ReadStringSize(FuzzInput &input) {
  static const int32_t kCommon[] = {1,   2,   3,    4,    5,    6,    7,   8,
                                    9,   16,  17,   24,   25,   64,   127, 128,
                                    129, 256, 1023, 1024, 1025, 8192, 9000};
  static const int32_t kFailing[] = {0,          -1,         INT32_MIN,
                                     0x40000000, 0x7FFFFFFE, INT32_MAX};
  const uint8_t kind = input.Byte();
  if (kind < 160) {
    return kCommon[kind % (sizeof kCommon / sizeof kCommon[0])];
  }
  if (kind < 240) {
    return 1 + input.U16() % 9000;
  }
  return kFailing[kind % (sizeof kFailing / sizeof kFailing[0])];
}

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
    const WideString cipher = vornelix::plugin::EncryptText(plain, key);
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
    const ByteString head = Cut(texts[k], bound);
    char16_t units[kNumberBytes + 1] = {};
    for (size_t i = 0; i < head.size(); ++i) {
      units[i] = head[i];
    }
    return vornelix::plugin::ParseNumber(units);
  }
};

struct Expectation {
  const char *name;
  ByteString (*work)(const Arguments &);
};

const Expectation kExpectations[] = {
    {"GbkToUtf8",
     [](const Arguments &a) {
       return Hold(vornelix::plugin::Utf8CarrierOf(a.Text(0)));
     }},
    {"Utf8ToGbk",
     [](const Arguments &a) {
       return Hold(vornelix::plugin::TextOfUtf8Carrier(a.Text(0)));
     }},
    {"UrlEncode",
     [](const Arguments &a) {
       return Hold(vornelix::plugin::PercentEncodeText(a.Text(0)));
     }},
    // A text or key of bytes that are not text is refused, never read as
    // the empty text or no key.
    {"AES_ECB_128_Encrypt",
     [](const Arguments &a) {
       return a.NotText(0) || a.NotText(1)
                  ? ByteString()
                  : Hold(vornelix::plugin::EncryptText(a.Text(0), a.Text(1)));
     }},
    {"AES_ECB_128_Decrypt",
     [](const Arguments &a) {
       return a.NotText(0) || a.NotText(1)
                  ? ByteString()
                  : Hold(vornelix::plugin::DecryptText(a.Text(0), a.Text(1)));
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

const Expectation &ExpectationFor(const char *name) {
  for (const Expectation &expectation : kExpectations) {
    if (std::strcmp(expectation.name, name) == 0) {
      return expectation;
    }
  }
  VX_FUZZ_CHECK(false, "export %s has no expectation here", name);
  return kExpectations[0];
}

enum class Staged { kNone, kWorkBuffer, kResultNode };

struct Case {
  int32_t call_size;
  int32_t node_size;
  bool null_cell;
  Staged staged;
  std::vector<ByteString> texts; // top first
};

std::vector<uint8_t> Snapshot(const AnsiStackNode *node, int32_t node_size) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(node);
  return std::vector<uint8_t>(bytes, bytes +
                                         vornelix::plugin::kAnsiNodeTextOffset +
                                         static_cast<size_t>(node_size));
}

void CheckCall(const AnsiExportEntry &entry, const Case &c) {
  const Expectation &expectation = ExpectationFor(entry.name);
  AnsiInstallerStack stack(c.node_size);
  for (size_t k = c.texts.size(); k > 0; --k) {
    VX_FUZZ_CHECK(stack.Push(c.texts[k - 1]), "stack node");
  }
  std::vector<const AnsiStackNode *> nodes;
  std::vector<std::vector<uint8_t>> before;
  std::vector<ByteString> stored;
  for (const AnsiStackNode *node = stack.Top(); node != nullptr;
       node = node->next) {
    nodes.push_back(node);
    before.push_back(Snapshot(node, c.node_size));
    stored.push_back(ByteString(reinterpret_cast<const uint8_t *>(node->text),
                                std::strlen(node->text)));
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
    char variables[1] = {};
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
    popped = entry.facts->pop_count < depth ? entry.facts->pop_count : depth;
    pushed = c.staged == Staged::kResultNode ? 0 : 1;
  }
  VX_FUZZ_CHECK(stack.Depth() == depth - popped + pushed,
                "%s, string size %d, depth %zu: depth %zu after the call",
                entry.name, c.call_size, depth, stack.Depth());
  const AnsiStackNode *below = popped < depth ? nodes[popped] : nullptr;
  const AnsiStackNode *first_kept =
      pushed == 1 ? stack.Top()->next : stack.Top();
  VX_FUZZ_CHECK(first_kept == below,
                "%s, string size %d: the result does not lie on the node below "
                "the arguments",
                entry.name, c.call_size);
  size_t k = popped;
  for (const AnsiStackNode *node = below; node != nullptr;
       node = node->next, ++k) {
    VX_FUZZ_CHECK(node == nodes[k] && Snapshot(node, c.node_size) == before[k],
                  "%s, string size %d: node %zu below the arguments changed",
                  entry.name, c.call_size, k);
  }
  if (pushed == 0) {
    return;
  }

  const char *text = stack.Top()->text;
  size_t length = 0;
  while (length < static_cast<size_t>(c.call_size) && text[length] != 0) {
    ++length;
  }
  VX_FUZZ_CHECK(
      length < static_cast<size_t>(c.call_size),
      "%s, string size %d: result not terminated within the string size",
      entry.name, c.call_size);
  const ByteString result(reinterpret_cast<const uint8_t *>(text), length);
  const Arguments arguments{stored, c.call_size};
  const ByteString expected =
      Cut(expectation.work(arguments), static_cast<size_t>(c.call_size) - 1);
  VX_FUZZ_CHECK(result == expected,
                "%s, string size %d: result [%s], expected [%s]", entry.name,
                c.call_size, Hex(result).c_str(), Hex(expected).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  do {
    Case c;
    c.call_size = ReadStringSize(input);
    const uint8_t flags = input.Byte();
    c.null_cell = (flags & 0x01) != 0;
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
      c.texts.push_back(ReadText(input));
    }
    for (const AnsiExportEntry &entry : vornelix::plugin::kAnsiExports) {
      CheckCall(entry, c);
    }
  } while (!input.empty());
  return 0;
}
