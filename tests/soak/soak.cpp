// Soak test of the real plug-in: loads Vornelix.dll as an installer does,
// calls its exports a million times in all with good and bad arguments
// over several string sizes, and proves two things:
//
// - every call left the stack as it should: with a work buffer, the
//   arguments gone and exactly one result on the node that was below them,
//   equal to the case's expected text cut to string size - 1 units, the
//   error flag clear; with a string size that allows no work buffer, the
//   flag raised and the stack as it was; with no stack-top cell, nothing
//   touched;
// - the process does not grow: the bytes in use on every heap of the
//   process (HeapWalk) and the private bytes (GetProcessMemoryInfo) after
//   the last call are those after a warm-up, within a small slack.
//
//   vornelix_soak [--ansi] PATH\TO\Vornelix.dll [CALLS]
//
// With --ansi the plug-in is the one for installers built without Unicode:
// the stack holds byte strings of the ANSI code page, string sizes count
// bytes, and each case is the Unicode case in that code page (the system's
// conversion, checked by the way back): a case whose arguments the code
// page cannot hold is left out, an expected text it cannot hold is "", and
// results are cut to string size - 1 bytes without splitting a two-byte
// character.
//
// The loader knows the plug-in only through its exports and the installer's
// stack layout, which it builds itself with GlobalAlloc, as the installer
// does; of the library it reads only the export table's constants.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "host.h"
#include "loader/installer_abi.h"
#include "loader/loader_stack.h"
#include "plugin/export_table.h"

namespace {

using vornelix::installer::ExecutionFlags;
using vornelix::installer::ExportOf;
using vornelix::installer::ExtraParameters;
using vornelix::installer::NodeOf;
using vornelix::installer::Stack;
using vornelix::plugin::kExportCount;
using vornelix::plugin::kExportTable;
using vornelix::test::host::Measure;
using vornelix::test::host::Memory;

FARPROC g_exports[kExportCount];

template <typename Char> ExportOf<Char> ExportAt(size_t index) {
  return reinterpret_cast<ExportOf<Char>>(
      reinterpret_cast<void *>(g_exports[index]));
}

template <typename Char> std::basic_string<Char> Ascii(const char *text) {
  return std::basic_string<Char>(text, text + std::strlen(text));
}

size_t ExportIndex(const char *name) {
  for (size_t i = 0; i < kExportCount; ++i) {
    if (std::strcmp(kExportTable[i].name, name) == 0) {
      return i;
    }
  }
  std::fprintf(stderr, "no export %s\n", name);
  std::exit(2);
}

// One call: the export, its arguments top first, whether a sentinel lies
// below them, and the expected result at a string size that holds them all.
template <typename Char> struct CaseOf {
  const char *name;
  std::vector<std::basic_string<Char>> args;
  bool sentinel;
  std::basic_string<Char> expected;
};
using Case = CaseOf<wchar_t>;

std::wstring Repeat(const std::wstring &unit, size_t count) {
  std::wstring text;
  for (size_t i = 0; i < count; ++i) {
    text += unit;
  }
  return text;
}

std::vector<Case> MakeCases(int string_size) {
  const std::wstring big_a =
      Repeat(L"a", static_cast<size_t>(string_size) + 100);
  const std::wstring cut_a = Repeat(L"a", static_cast<size_t>(string_size) - 1);
  const std::wstring tildes = Repeat(L"~", static_cast<size_t>(string_size));
  const std::wstring encoded =
      Repeat(L"%7e", static_cast<size_t>(string_size))
          .substr(0, static_cast<size_t>(string_size) - 1);
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  const std::wstring hangul(1, static_cast<wchar_t>(0xAC00));
  const std::wstring zhong(1, static_cast<wchar_t>(0x4E2D));
  const std::wstring zhongwen = zhong + static_cast<wchar_t>(0x6587);
  const std::wstring miyao = std::wstring(1, static_cast<wchar_t>(0x5BC6)) +
                             static_cast<wchar_t>(0x94A5);
  // Cipher texts from an independent tool:
  //   printf hello | openssl enc -aes-128-ecb -K 6b6579(00 x13) | base64
  return {
      // Every export on an empty stack.
      {"GbkToUtf8", {}, false, L""},
      {"Utf8ToGbk", {}, false, L""},
      {"UrlEncode", {}, false, L""},
      {"AES_ECB_128_Encrypt", {}, false, L""},
      {"AES_ECB_128_Decrypt", {}, false, L""},
      {"FindCharPos", {}, false, L"0"},
      {"rFindCharPos", {}, false, L"0"},
      {"substr", {}, false, L""},
      {"UrlEncodeUtf8", {}, false, L""},
      // Only some of the arguments.
      {"AES_ECB_128_Encrypt", {L"abc"}, false, L"abc"},
      {"AES_ECB_128_Decrypt", {L"Zm9v"}, false, L"Zm9v"},
      {"rFindCharPos", {L"hello"}, false, L"5"},
      {"substr", {L"hello", L"2"}, false, L"llo"},
      // Good arguments.
      {"GbkToUtf8", {L"abc"}, true, L"abc"},
      {"Utf8ToGbk", {L"abc"}, true, L"abc"},
      {"UrlEncode", {L"a b/c"}, true, L"a+b%2fc"},
      {"UrlEncode", {zhong}, true, L"%d6%d0"},
      {"AES_ECB_128_Encrypt",
       {L"hello", L"key"},
       true,
       L"XicFC1nIif7p+VMTclm/aw=="},
      {"AES_ECB_128_Decrypt",
       {L"XicFC1nIif7p+VMTclm/aw==", L"key"},
       true,
       L"hello"},
      {"AES_ECB_128_Encrypt", {L"", L"k"}, true, L"ky8bHpGJU2uTimtnZm1AMQ=="},
      {"AES_ECB_128_Decrypt", {L"ky8bHpGJU2uTimtnZm1AMQ==", L"k"}, true, L""},
      {"AES_ECB_128_Encrypt",
       {zhongwen, miyao},
       true,
       L"t6PSmmjfSs36Aj2vFvG0sA=="},
      {"AES_ECB_128_Decrypt",
       {L"t6PSmmjfSs36Aj2vFvG0sA==", miyao},
       true,
       zhongwen},
      {"FindCharPos", {L"hello", L"l", L"3"}, true, L"3"},
      {"FindCharPos", {L"hello", L"L", L""}, true, L"-1"},
      {"rFindCharPos", {L"hello", L"l", L"2"}, true, L"2"},
      {"substr", {L"hello", L"1", L"3"}, true, L"ell"},
      {"UrlEncodeUtf8", {L"a b/c"}, true, L"a%20b%2Fc"},
      {"UrlEncodeUtf8", {hangul}, true, L"%EA%B0%80"},
      // Bad arguments.
      {"GbkToUtf8", {L"a" + lone}, true, L""},
      {"UrlEncode", {hangul}, true, L""},
      {"UrlEncodeUtf8", {L"a" + lone}, true, L""},
      {"AES_ECB_128_Encrypt", {L"abc", L"0123456789abcdefg"}, true, L""},
      {"AES_ECB_128_Encrypt", {L"abc", lone}, true, L""}, // refused
      {"AES_ECB_128_Decrypt", {L"XicFC1nIif7p+VMTclm/aw=", L"key"}, true, L""},
      {"AES_ECB_128_Decrypt", {L"XicFC1nIif7p-VMTclm/aw==", L"key"}, true, L""},
      {"AES_ECB_128_Decrypt", {L"Zm9v", L"key"}, true, L""},
      {"FindCharPos", {L"hello", L"l", L"2147483648"}, true, L"-1"},
      {"FindCharPos", {L"hello", L"l", L"4294967298"}, true, L"2"},
      {"substr", {L"hello", L" 1", L"+2"}, true, L"hello"},
      // Texts at and beyond the string size.
      {"UrlEncode", {big_a}, true, cut_a},
      {"UrlEncode", {tildes}, true, encoded},
      {"GbkToUtf8", {big_a}, true, cut_a},
      {"substr", {big_a, L"0", L"0"}, true, cut_a},
      {"UrlEncodeUtf8", {big_a}, true, cut_a},
  };
}

struct Totals {
  long long calls = 0;
  long long failures = 0;
};

template <typename Char>
void Fail(Totals &totals, const char *what, const CaseOf<Char> &c,
          int string_size) {
  if (++totals.failures <= 20) {
    std::fprintf(stderr, "FAIL %s: %s with %zu arguments at string size %d\n",
                 what, c.name, c.args.size(), string_size);
  }
}

std::wstring Cut(const std::wstring &text, int string_size) {
  return text.substr(0, static_cast<size_t>(string_size) - 1);
}

// In bytes, and a two-byte character that would be split goes whole.
std::string Cut(const std::string &text, int string_size) {
  const size_t limit = static_cast<size_t>(string_size) - 1;
  if (text.size() <= limit) {
    return text;
  }
  size_t i = 0;
  while (i < limit) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
    if (i + step > limit) {
      break;
    }
    i += step;
  }
  return text.substr(0, i);
}

// The text in the ANSI code page, when the code page holds it exactly.
bool ToAnsi(const std::wstring &text, std::string *bytes) {
  bytes->clear();
  if (text.empty()) {
    return true;
  }
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length,
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, &out[0], needed, nullptr,
                      nullptr);
  const int back =
      MultiByteToWideChar(CP_ACP, 0, out.data(), needed, nullptr, 0);
  std::wstring again(static_cast<size_t>(back), L'\0');
  MultiByteToWideChar(CP_ACP, 0, out.data(), needed, &again[0], back);
  if (again != text) {
    return false;
  }
  *bytes = out;
  return true;
}

// The ANSI plug-in's cases from the Unicode ones; `left_out` counts those
// whose arguments the code page cannot hold.
std::vector<CaseOf<char>> ToAnsiCases(const std::vector<Case> &cases,
                                      int *left_out) {
  std::vector<CaseOf<char>> ansi;
  for (const Case &c : cases) {
    CaseOf<char> a{c.name, {}, c.sentinel, ""};
    bool held = true;
    for (const std::wstring &arg : c.args) {
      std::string bytes;
      held = held && ToAnsi(arg, &bytes);
      a.args.push_back(bytes);
    }
    if (!held) {
      ++*left_out;
      continue;
    }
    if (!ToAnsi(c.expected, &a.expected)) {
      a.expected.clear();
    }
    ansi.push_back(a);
  }
  return ansi;
}

// Calls `c` with a stack of nodes made for `node_size` and the call's
// `string_size`, which may be one that allows no work buffer.
template <typename Char>
void RunCase(const CaseOf<Char> &c, int node_size, int string_size,
             bool null_cell, Totals &totals) {
  static Char variables[25 * 8192];
  ExecutionFlags flags = {};
  ExtraParameters extra = {};
  extra.exec_flags = &flags;
  Stack<Char> stack(node_size);
  if (c.sentinel) {
    stack.Push(Ascii<Char>("sentinel"));
  }
  const NodeOf<Char> *below = stack.Top();
  for (size_t k = c.args.size(); k > 0; --k) {
    stack.Push(c.args[k - 1]);
  }
  const NodeOf<Char> *top = stack.Top();
  const int depth = stack.Depth();

  ExportAt<Char>(ExportIndex(c.name))(nullptr, string_size, variables,
                                      null_cell ? nullptr : stack.Cell(),
                                      &extra);
  ++totals.calls;

  const bool no_buffer =
      string_size < 1 || string_size > vornelix::plugin::kMaxStringSize;
  if ((flags.exec_error != 0) != no_buffer) {
    Fail(totals, "error flag", c, string_size);
  }
  if (no_buffer || null_cell) {
    if (stack.Top() != top || stack.Depth() != depth) {
      Fail(totals, "stack changed", c, string_size);
    }
    return;
  }
  if (stack.Depth() != (c.sentinel ? 2 : 1) || stack.Top()->next != below) {
    Fail(totals, "result not alone on the node below the arguments", c,
         string_size);
    return;
  }
  if (stack.Pop() != Cut(c.expected, string_size)) {
    Fail(totals, "result", c, string_size);
  }
  if (c.sentinel && stack.Pop() != Cut(Ascii<Char>("sentinel"), node_size)) {
    Fail(totals, "sentinel", c, string_size);
  }
}

// Encrypts a text whose cipher text just fits the string size, then
// decrypts that: the text must come back.
template <typename Char> void RunRoundTrip(int string_size, Totals &totals) {
  // 4 * ceil((16 * floor(L / 16) + 16) / 3) characters must stay below S.
  size_t length = 0;
  while (4 * ((16 * ((length + 1) / 16) + 16 + 2) / 3) <
         static_cast<size_t>(string_size)) {
    ++length;
  }
  const std::basic_string<Char> text(length, static_cast<Char>('x'));
  ExecutionFlags flags = {};
  ExtraParameters extra = {};
  extra.exec_flags = &flags;
  static Char variables[1];
  Stack<Char> stack(string_size);
  stack.Push(Ascii<Char>("key"));
  stack.Push(text);
  ExportAt<Char>(ExportIndex("AES_ECB_128_Encrypt"))(
      nullptr, string_size, variables, stack.Cell(), &extra);
  const std::basic_string<Char> cipher = stack.Pop();
  stack.Push(Ascii<Char>("key"));
  stack.Push(cipher);
  ExportAt<Char>(ExportIndex("AES_ECB_128_Decrypt"))(
      nullptr, string_size, variables, stack.Cell(), &extra);
  totals.calls += 2;
  if (stack.Pop() != text || stack.Depth() != 0 || flags.exec_error != 0) {
    const CaseOf<Char> c{
        "AES_ECB_128_Encrypt then AES_ECB_128_Decrypt", {}, true, {}};
    Fail(totals, "round trip", c, string_size);
  }
}

// The calls, round after round, until `wanted` are made; prints the memory
// at every tenth and keeps the first of those as the baseline.
template <typename Char>
void Soak(const std::vector<CaseOf<Char>> (&cases)[3],
          const std::vector<CaseOf<Char>> &tiny, long long wanted,
          Totals &totals, Memory &baseline) {
  // Normal sizes (the two the installer is built with, and a small one),
  // the smallest, and sizes that allow no work buffer.
  const int sizes[] = {1024, 8192, 64};
  const int failing[] = {0, -1, 0x40000000};
  Memory peak = {0, 0};
  long long next_check = wanted / 10;
  bool measured = false;
  for (long long round = 0; totals.calls < wanted; ++round) {
    for (int s = 0; s < 3; ++s) {
      for (const CaseOf<Char> &c : cases[s]) {
        RunCase(c, sizes[s], sizes[s], false, totals);
      }
      RunRoundTrip<Char>(sizes[s], totals);
    }
    // String size 1 holds only terminators: every result is "".
    const CaseOf<Char> &c = tiny[static_cast<size_t>(round) % tiny.size()];
    const CaseOf<Char> empty{c.name, c.args, c.sentinel, {}};
    RunCase(empty, 1, 1, false, totals);
    RunCase(c, 64, failing[round % 3], false, totals);
    RunCase(c, 64, 64, true, totals);

    if (totals.calls >= next_check) {
      const Memory now = Measure();
      if (!measured) {
        baseline = now; // after a tenth of the calls: warmed up
        measured = true;
      }
      if (now.heap_bytes > peak.heap_bytes)
        peak.heap_bytes = now.heap_bytes;
      if (now.private_bytes > peak.private_bytes)
        peak.private_bytes = now.private_bytes;
      std::printf("%9lld calls: heap %zu bytes in use, private %zu bytes\n",
                  totals.calls, static_cast<size_t>(now.heap_bytes),
                  static_cast<size_t>(now.private_bytes));
      std::fflush(stdout);
      next_check += wanted / 10;
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  const bool ansi = argc > 1 && std::strcmp(argv[1], "--ansi") == 0;
  if (ansi) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--ansi] PATH\\TO\\Vornelix.dll [CALLS]\n",
                 argv[0]);
    return 2;
  }
  const long long wanted = argc > 2 ? std::atoll(argv[2]) : 1000000;
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[1],
                 GetLastError());
    return 2;
  }
  for (size_t i = 0; i < kExportCount; ++i) {
    g_exports[i] = GetProcAddress(library, kExportTable[i].name);
    if (g_exports[i] == nullptr) {
      std::fprintf(stderr, "no export %s\n", kExportTable[i].name);
      return 2;
    }
  }

  const int sizes[] = {1024, 8192, 64};
  std::vector<Case> cases[3];
  for (int s = 0; s < 3; ++s) {
    cases[s] = MakeCases(sizes[s]);
    // A sentinel below the arguments is the node below the result only when
    // the case gives every argument its export pops.
    for (const Case &c : cases[s]) {
      const size_t pops = kExportTable[ExportIndex(c.name)].pop_count;
      if (c.sentinel ? c.args.size() != pops : c.args.size() >= pops) {
        std::fprintf(stderr, "case of %s: %zu arguments for %zu pops\n", c.name,
                     c.args.size(), pops);
        return 2;
      }
    }
  }
  const std::vector<Case> tiny = MakeCases(64);

  Totals totals;
  Memory baseline = {0, 0};
  if (ansi) {
    int left_out = 0;
    std::vector<CaseOf<char>> ansi_cases[3];
    for (int s = 0; s < 3; ++s) {
      ansi_cases[s] = ToAnsiCases(cases[s], &left_out);
    }
    const std::vector<CaseOf<char>> ansi_tiny = ToAnsiCases(tiny, &left_out);
    std::printf("ANSI code page %u: %zu of %zu cases, the rest have arguments "
                "it cannot hold\n",
                GetACP(), ansi_cases[0].size(), cases[0].size());
    Soak(ansi_cases, ansi_tiny, wanted, totals, baseline);
  } else {
    Soak(cases, tiny, wanted, totals, baseline);
  }
  const Memory end = Measure();
  std::printf("%9lld calls: heap %zu bytes in use, private %zu bytes (end)\n",
              totals.calls, static_cast<size_t>(end.heap_bytes),
              static_cast<size_t>(end.private_bytes));

  // Slack for the allocators' own bookkeeping; a leak of one node per
  // thousand calls would exceed it many times over.
  const SIZE_T heap_slack = 64 * 1024;
  const SIZE_T private_slack = 4 * 1024 * 1024;
  bool grew = false;
  if (end.heap_bytes > baseline.heap_bytes + heap_slack) {
    std::fprintf(stderr, "FAIL heap grew from %zu to %zu bytes\n",
                 static_cast<size_t>(baseline.heap_bytes),
                 static_cast<size_t>(end.heap_bytes));
    grew = true;
  }
  if (end.private_bytes > baseline.private_bytes + private_slack) {
    std::fprintf(stderr, "FAIL private bytes grew from %zu to %zu\n",
                 static_cast<size_t>(baseline.private_bytes),
                 static_cast<size_t>(end.private_bytes));
    grew = true;
  }
  FreeLibrary(library);
  std::printf("%lld calls, %lld failures, memory %s\n", totals.calls,
              totals.failures, grew ? "GREW" : "flat");
  return totals.failures == 0 && !grew ? 0 : 1;
}
