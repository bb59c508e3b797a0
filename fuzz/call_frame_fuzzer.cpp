// The call frame: every export on an installer stack built from the input.
//
// Input, repeated while bytes are left (each round is one case):
//   string size (a size class byte, then maybe a 16- or 32-bit value): 1 to
//     9000, or one whose work buffer must fail (0, negative, above
//     kMaxStringSize);
//   flags: a null stack-top cell; nodes made for another string size than
//     the call passes; a staged failure of the work buffer or of the
//     result's node (the host allocator's failure injection);
//   depth (0 to 63), then that many texts, top first, each spelt as bytes
//     (one unit each), raw UTF-16 units, a unit repeated up to 20000 times,
//     or the cipher text of a short text under a short key.
// Every export of kExports is then called on its own copy of that stack.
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
//   deliver them (strings cut to string size - 1 units, missing ones empty;
//   numbers from their first 127 units, missing ones 0), cut to string
//   size - 1 units.
// Leaks (a popped node not freed) are LeakSanitizer's to report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "common/basic_string.h"
#include "fuzz_input.h"
#include "platform/host/heap_control.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/exports.h"
#include "plugin/frame.h"
#include "search/search.h"

namespace {

using vornelix::ByteString;
using vornelix::WideString;
using vornelix::fuzz::FuzzInput;
using vornelix::fuzz::Units;
using vornelix::plugin::ExportFacts;
using vornelix::plugin::ExportFunction;
using vornelix::plugin::InstallerStack;
using vornelix::plugin::StackNode;
using vornelix::plugin::ValueKind;

constexpr int32_t kNumberUnits = 127;

bool WorkBufferPossible(int32_t string_size) {
  return string_size >= 1 && string_size <= vornelix::plugin::kMaxStringSize;
}

int32_t ReadStringSize(FuzzInput &input) {
  static const int32_t kCommon[] = {1,   2,    3,    4,    5,    8,    16,  17,
                                    24,  25,   44,   45,   64,   127,  128, 129,
                                    256, 1023, 1024, 1025, 4096, 8192, 9000};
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
    return vornelix::plugin::EncryptText(plain, key);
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
       return vornelix::plugin::Utf8CarrierOf(a.texts[0]);
     }},
    {"Utf8ToGbk",
     [](const Arguments &a) {
       return vornelix::plugin::TextOfUtf8Carrier(a.texts[0]);
     }},
    {"UrlEncode",
     [](const Arguments &a) {
       return vornelix::plugin::PercentEncodeText(a.texts[0]);
     }},
    {"AES_ECB_128_Encrypt",
     [](const Arguments &a) {
       return vornelix::plugin::EncryptText(a.texts[0], a.texts[1]);
     }},
    {"AES_ECB_128_Decrypt",
     [](const Arguments &a) {
       return vornelix::plugin::DecryptText(a.texts[0], a.texts[1]);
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
  std::vector<WideString> texts; // top first
};

// A node's bytes as the stack allocated them, to prove them untouched.
std::vector<uint8_t> Snapshot(const StackNode *node, int32_t node_size) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(node);
  return std::vector<uint8_t>(bytes, bytes + vornelix::plugin::kNodeTextOffset +
                                         static_cast<size_t>(node_size) *
                                             sizeof(char16_t));
}

void CheckCall(const vornelix::plugin::ExportEntry &entry, const Case &c) {
  const Expectation &expectation = ExpectationFor(entry.name);
  InstallerStack stack(c.node_size);
  for (size_t k = c.texts.size(); k > 0; --k) {
    VX_FUZZ_CHECK(stack.Push(c.texts[k - 1]), "stack node");
  }
  std::vector<const StackNode *> nodes;
  std::vector<std::vector<uint8_t>> before;
  std::vector<WideString> stored;
  for (const StackNode *node = stack.Top(); node != nullptr;
       node = node->next) {
    nodes.push_back(node);
    before.push_back(Snapshot(node, c.node_size));
    stored.push_back(WideString::FromTerminated(node->text));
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
    char16_t variables[1] = {};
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
  const StackNode *below = popped < depth ? nodes[popped] : nullptr;
  const StackNode *first_kept = pushed == 1 ? stack.Top()->next : stack.Top();
  VX_FUZZ_CHECK(first_kept == below,
                "%s, string size %d: the result does not lie on "
                "the node below the arguments",
                entry.name, c.call_size);
  size_t k = popped;
  for (const StackNode *node = below; node != nullptr; node = node->next, ++k) {
    VX_FUZZ_CHECK(node == nodes[k] && Snapshot(node, c.node_size) == before[k],
                  "%s, string size %d: node %zu below the arguments changed",
                  entry.name, c.call_size, k);
  }
  if (pushed == 0) {
    return;
  }

  // The result: terminated within string size - 1 units (ASan guards the
  // node's end), and what the export's work gives, cut.
  const char16_t *text = stack.Top()->text;
  size_t length = 0;
  while (length < static_cast<size_t>(c.call_size) && text[length] != 0) {
    ++length;
  }
  VX_FUZZ_CHECK(
      length < static_cast<size_t>(c.call_size),
      "%s, string size %d: result not terminated within the string size",
      entry.name, c.call_size);
  const WideString result(text, length);
  const Arguments arguments(*entry.facts, stored, c.call_size);
  const WideString expected = Cut(expectation.work(arguments), c.call_size);
  VX_FUZZ_CHECK(result == expected,
                "%s, string size %d: result [%s], expected [%s]", entry.name,
                c.call_size, Units(result).c_str(), Units(expected).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  do {
    Case c;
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
      c.texts.push_back(ReadText(input));
    }
    for (const vornelix::plugin::ExportEntry &entry :
         vornelix::plugin::kExports) {
      CheckCall(entry, c);
    }
  } while (!input.empty());
  return 0;
}
