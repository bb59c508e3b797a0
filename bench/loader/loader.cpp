// Calls per second of every export of the real Vornelix.dll, loaded the
// way an installer loads a plug-in, beside the frame alone: the work every
// call does before and after its own (a work buffer, the pops, the push),
// done here with the same system calls the plug-in's frame makes.
//
//   vornelix_loader_bench [DLL] [SECONDS_PER_MEASUREMENT] [REPETITIONS]
//                         [BARE_DLL]
//
// With BARE_DLL (bench/loader/bare_plugin.cpp) it also times one whole
// load-call-unload of substr, as a host that frees the plug-in after each
// call pays it, for both DLLs: "<Load|Bare>_substr/load-call-unload".
//
// The DLL defaults to Vornelix.dll (the loader's directory, then the
// search path). The cases are those of the host's per-call benchmark
// (bench/support/call_cases.h), their derived arguments made by the DLL
// itself. Prints one line per measurement for bench/run.sh:
//   "<Ours|Frame>_<export>/<case> <calls per second>", the median of the
// repetitions, which run interleaved so that both sides of a pair see the
// same machine.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loader/installer_abi.h"
#include "loader/loader_stack.h"
#include "support/call_cases.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

// Zero-filled records: the plug-in API version is 0, a host that offers no
// registration and frees the plug-in after every call it makes through
// LoadLibrary.
using Installer = vornelix::installer::Stack<wchar_t>;
using vornelix::installer::Export;
using vornelix::installer::Node;

// The frame alone, as the plug-in's frame runs it: a zero-filled work
// buffer of string-size units, each string popped into the cleared buffer
// (lstrcpynW, GlobalFree) and copied out of it, each number popped into
// 128 units, one result pushed in a node of its own (GlobalAlloc,
// lstrcpynW), the buffer and the copies released.
void FrameAlone(Installer &installer, const vornelix::bench::CallCase &c) {
  const int size = installer.string_size();
  Node **top = installer.Cell();
  auto *work = static_cast<wchar_t *>(
      GlobalAlloc(GPTR, static_cast<size_t>(size) * sizeof(wchar_t)));
  if (work == nullptr) {
    std::abort();
  }
  auto pop = [top](wchar_t *buffer, int bound) {
    if (*top == nullptr) {
      return;
    }
    Node *node = *top;
    lstrcpynW(buffer, node->text, bound);
    *top = node->next;
    GlobalFree(node);
  };
  // The plug-in copies a text out into a string of its own (malloc), reads
  // a number in one pass and formats a numeric result with wsprintfW.
  const vornelix::plugin::ExportFacts &facts = c.Facts();
  // Keys are strings too.
  const size_t number_pops = facts.Count(vornelix::plugin::ValueKind::kNumber);
  const size_t string_pops = facts.pop_count - number_pops;
  wchar_t *strings[2] = {nullptr, nullptr};
  if (string_pops < 1 || string_pops > 2) {
    std::abort();
  }
  for (size_t i = 0; i < string_pops; ++i) {
    std::memset(work, 0, static_cast<size_t>(size) * sizeof(wchar_t));
    pop(work, size);
    const size_t length = static_cast<size_t>(lstrlenW(work));
    strings[i] =
        static_cast<wchar_t *>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (strings[i] == nullptr) {
      std::abort();
    }
    std::memcpy(strings[i], work, (length + 1) * sizeof(wchar_t));
  }
  int number = 0;
  for (size_t i = 0; i < number_pops; ++i) {
    wchar_t digits[128] = {};
    pop(digits, 128);
    int value = 0;
    for (const wchar_t *digit = digits; *digit >= L'0' && *digit <= L'9';
         ++digit) {
      value = value * 10 + (*digit - L'0');
    }
    number += value;
  }
  wchar_t decimal[30];
  const wchar_t *result = strings[0];
  if (facts.pushes == vornelix::plugin::ValueKind::kNumber) {
    wsprintfW(decimal, L"%d", number);
    result = decimal;
  }
  auto *node = static_cast<Node *>(GlobalAlloc(
      GPTR, static_cast<size_t>(size) * sizeof(wchar_t) + 2 * sizeof(Node *)));
  if (node != nullptr) {
    lstrcpynW(node->text, result, size);
    node->next = *top;
    *top = node;
  }
  std::free(strings[0]);
  std::free(strings[1]);
  GlobalFree(work);
}

std::wstring Wide(const std::u16string &text) {
  return std::wstring(reinterpret_cast<const wchar_t *>(text.data()),
                      text.size());
}

std::vector<std::wstring> Wide(const std::vector<std::u16string> &texts) {
  std::vector<std::wstring> wide;
  for (const std::u16string &text : texts) {
    wide.push_back(Wide(text));
  }
  return wide;
}

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// Whole calls, as the installer makes them: push the arguments, call, pop
// the result. Runs batches until `seconds` have passed; calls per second.
template <typename Body>
double CallsPerSecond(Installer &installer,
                      const std::vector<std::wstring> &arguments,
                      double seconds, Body body) {
  long calls = 0;
  long batch = 1;
  const double begin = Seconds();
  double elapsed = 0;
  while (elapsed < seconds) {
    for (long i = 0; i < batch; ++i) {
      installer.PushAll(arguments);
      body();
      installer.Pop();
    }
    calls += batch;
    batch *= 2;
    elapsed = Seconds() - begin;
  }
  return static_cast<double>(calls) / elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv) {
  const char *dll_path = argc > 1 ? argv[1] : "Vornelix.dll";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0.2;
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;

  // For the record: what GbkToUtf8 and Utf8ToGbk do depends on it.
  std::fprintf(stderr, "ANSI code page %u\n", GetACP());
  HMODULE dll = LoadLibraryA(dll_path);
  if (dll == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", dll_path,
                 GetLastError());
    return 1;
  }
  auto find = [dll](const std::string &name) {
    auto function = reinterpret_cast<Export>(
        reinterpret_cast<void *>(GetProcAddress(dll, name.c_str())));
    if (function == nullptr) {
      std::fprintf(stderr, "%s has no export %s\n", "the DLL", name.c_str());
      std::exit(1);
    }
    return function;
  };
  auto call = [&find](const std::string &name,
                      const std::vector<std::u16string> &arguments,
                      int32_t string_size) {
    Installer installer(string_size);
    installer.PushAll(Wide(arguments));
    installer.Call(find(name));
    const std::wstring result = installer.Pop();
    return std::u16string(reinterpret_cast<const char16_t *>(result.data()),
                          result.size());
  };

  const std::vector<vornelix::bench::CallCase> cases =
      vornelix::bench::CallCases(call);
  for (const vornelix::bench::CallCase &c : cases) {
    const Export function = find(c.export_name);
    const std::vector<std::wstring> arguments = Wide(c.arguments);
    Installer installer(c.string_size);
    std::vector<double> ours;
    std::vector<double> frame;
    for (int r = 0; r < repetitions; ++r) {
      ours.push_back(CallsPerSecond(installer, arguments, seconds,
                                    [&] { installer.Call(function); }));
      frame.push_back(CallsPerSecond(installer, arguments, seconds,
                                     [&] { FrameAlone(installer, c); }));
    }
    if (installer.error_flag() || installer.Top() != nullptr) {
      std::fprintf(stderr, "%s: the error flag is set or the stack is off\n",
                   c.Name().c_str());
      return 1;
    }
    std::printf("Ours_%s %.0f\n", c.Name().c_str(), Median(ours));
    std::printf("Frame_%s %.0f\n", c.Name().c_str(), Median(frame));
    std::fflush(stdout);
  }
  FreeLibrary(dll);

  if (argc > 4) {
    // Nothing of either DLL is loaded now, so each call maps, starts, runs
    // and frees it. The same short substr call for both.
    const std::vector<std::wstring> arguments = {L"hello world", L"1", L"3"};
    Installer installer(1024);
    auto load_call_unload = [&installer](const char *path) {
      HMODULE module = LoadLibraryA(path);
      if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", path);
        std::exit(1);
      }
      auto function = reinterpret_cast<Export>(
          reinterpret_cast<void *>(GetProcAddress(module, "substr")));
      if (function == nullptr) {
        std::exit(1);
      }
      installer.Call(function);
      FreeLibrary(module);
    };
    std::vector<double> ours;
    std::vector<double> bare;
    for (int r = 0; r < repetitions; ++r) {
      ours.push_back(CallsPerSecond(installer, arguments, seconds,
                                    [&] { load_call_unload(dll_path); }));
      bare.push_back(CallsPerSecond(installer, arguments, seconds,
                                    [&] { load_call_unload(argv[4]); }));
    }
    std::printf("Load_substr/load-call-unload %.0f\n", Median(ours));
    std::printf("Bare_substr/load-call-unload %.0f\n", Median(bare));
  }
  return 0;
}
