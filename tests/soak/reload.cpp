// Load, call, free, over and over: the real plug-in as a host that frees
// it after every use sees it. Each round loads Vornelix.dll, calls every
// export once with arguments whose result is known, and frees it; that
// LOADS times for each of two hosts:
//
// - an installer older than the plug-in API that offers registration:
//   version 0 in the execution flags, and a registration entry in the
//   extra parameters' word for it that the plug-in must not call (an old
//   host's record ends before that word, so whatever lies there is not
//   an entry);
// - one that offers it: version 1.0; the plug-in must register exactly once
//   per load, with that load's module handle, and the host sends the
//   handler the messages an installer sends at its end (1, then 0) before
//   it frees the library.
//
// It proves that every call gives its result on every load, that after
// each FreeLibrary the module is gone from the process, and that the
// process does not grow: the modules mapped, the handles held, the bytes
// in use on its heaps and its commit charge after the last load are those
// after a warm-up (the first tenth of the loads), within a small slack.
//
//   vornelix_reload [--ansi] PATH\TO\Vornelix.dll [LOADS]
//
// With --ansi the plug-in is the one for installers built without Unicode:
// the stack holds byte strings. The arguments are ASCII, the same bytes in
// every ANSI code page.
//
// Of the library it reads only the export table's constants.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
using vornelix::installer::MessageHandler;
using vornelix::installer::Stack;
using vornelix::plugin::kExportCount;
using vornelix::plugin::kExportTable;
using vornelix::test::host::HandleCount;
using vornelix::test::host::IsMapped;
using vornelix::test::host::Measure;
using vornelix::test::host::Memory;
using vornelix::test::host::Modules;

constexpr int kStringSize = 1024;
constexpr int32_t kApiWithRegistration = 0x00010000;

// One call per export, arguments top first. Cipher text from an
// independent tool:
//   printf hello | openssl enc -aes-128-ecb -K 6b6579(00 x13) | base64
struct Call {
  const char *name;
  std::vector<const char *> args;
  const char *expected;
};
const Call kCalls[] = {
    {"GbkToUtf8", {"abc"}, "abc"},
    {"Utf8ToGbk", {"abc"}, "abc"},
    {"UrlEncode", {"a b/c"}, "a+b%2fc"},
    {"AES_ECB_128_Encrypt", {"hello", "key"}, "XicFC1nIif7p+VMTclm/aw=="},
    {"AES_ECB_128_Decrypt", {"XicFC1nIif7p+VMTclm/aw==", "key"}, "hello"},
    {"FindCharPos", {"hello", "l", "3"}, "3"},
    {"rFindCharPos", {"hello", "l", "2"}, "2"},
    {"substr", {"hello", "1", "3"}, "ell"},
    {"UrlEncodeUtf8", {"a b/c"}, "a%20b%2Fc"},
};

template <typename Char> std::basic_string<Char> Ascii(const char *text) {
  return std::basic_string<Char>(text, text + std::strlen(text));
}

// What the registration entry saw during one load.
struct Registrations {
  int count = 0;
  void *module = nullptr;
  MessageHandler handler = nullptr;
};
Registrations g_registrations;

int __stdcall RegisterEntry(void *module, MessageHandler handler) {
  ++g_registrations.count;
  g_registrations.module = module;
  g_registrations.handler = handler;
  return 0;
}

struct Totals {
  long long loads = 0;
  long long calls = 0;
  long long failures = 0;
};

void Fail(Totals &totals, const char *host, long long load,
          const std::string &what) {
  if (++totals.failures <= 20) {
    std::fprintf(stderr, "FAIL %s host, load %lld: %s\n", host, load + 1,
                 what.c_str());
  }
}

// One load, every export once, the end an installer of that host makes,
// and the free.
template <typename Char>
void LoadCallFree(const char *path, bool registration, const char *host,
                  long long load, Totals &totals) {
  ++totals.loads;
  HMODULE library = LoadLibraryA(path);
  if (library == nullptr) {
    Fail(totals, host, load,
         "cannot load (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  g_registrations = Registrations();
  ExecutionFlags flags = {};
  flags.plugin_api_version = registration ? kApiWithRegistration : 0;
  ExtraParameters extra = {};
  extra.exec_flags = &flags;
  extra.register_entry = &RegisterEntry;
  static Char variables[25 * kStringSize];
  for (const Call &call : kCalls) {
    auto export_function = reinterpret_cast<ExportOf<Char>>(
        reinterpret_cast<void *>(GetProcAddress(library, call.name)));
    if (export_function == nullptr) {
      Fail(totals, host, load, std::string("no export ") + call.name);
      continue;
    }
    Stack<Char> stack(kStringSize);
    for (size_t k = call.args.size(); k > 0; --k) {
      stack.Push(Ascii<Char>(call.args[k - 1]));
    }
    export_function(nullptr, kStringSize, variables, stack.Cell(), &extra);
    ++totals.calls;
    if (stack.Depth() != 1 || stack.Pop() != Ascii<Char>(call.expected) ||
        flags.exec_error != 0) {
      Fail(totals, host, load, std::string(call.name) + " gave another result");
    }
  }
  if (registration) {
    if (g_registrations.count != 1 || g_registrations.module != library ||
        g_registrations.handler == nullptr) {
      Fail(totals, host, load,
           "registered " + std::to_string(g_registrations.count) +
               " times, expected once with this load's module");
    } else if (g_registrations.handler(1) != 0 ||
               g_registrations.handler(0) != 0) {
      Fail(totals, host, load, "the handler answered a message with non-0");
    }
  } else if (g_registrations.count != 0) {
    Fail(totals, host, load,
         "called the registration entry of a host that offers none");
  }
  if (!FreeLibrary(library)) {
    Fail(totals, host, load, "FreeLibrary failed");
  }
  if (IsMapped(library)) {
    Fail(totals, host, load, "still mapped after FreeLibrary");
  }
}

struct Counts {
  Memory memory;
  size_t modules;
  size_t handles;
};

Counts CountProcess() {
  return {Measure(), Modules().size(), HandleCount()};
}

void Print(const char *host, long long loads, const Counts &counts) {
  std::printf("%s host, %6lld loads: %zu modules, %zu handles, heap %zu bytes "
              "in use, private %zu bytes\n",
              host, loads, counts.modules, counts.handles,
              static_cast<size_t>(counts.memory.heap_bytes),
              static_cast<size_t>(counts.memory.private_bytes));
  std::fflush(stdout);
}

// LOADS rounds for one host; true when the process stayed flat.
template <typename Char>
bool Rounds(const char *path, bool registration, long long wanted,
            Totals &totals) {
  const char *host = registration ? "registering" : "old";
  const long long warm_up = wanted / 10 > 0 ? wanted / 10 : 1;
  Counts baseline = {};
  for (long long i = 0; i < wanted; ++i) {
    LoadCallFree<Char>(path, registration, host, i, totals);
    if (i + 1 == warm_up) {
      baseline = CountProcess();
      Print(host, i + 1, baseline);
    }
  }
  const Counts end = CountProcess();
  Print(host, wanted, end);

  // Slack for the allocators' and wine's own bookkeeping; a module, a
  // handle or a heap block kept per load would exceed it many times over.
  const size_t handle_slack = 16;
  const SIZE_T heap_slack = 64 * 1024;
  const SIZE_T private_slack = 4 * 1024 * 1024;
  bool flat = true;
  if (end.modules != baseline.modules) {
    std::fprintf(stderr, "FAIL %s host: modules went from %zu to %zu\n", host,
                 baseline.modules, end.modules);
    flat = false;
  }
  if (end.handles > baseline.handles + handle_slack) {
    std::fprintf(stderr, "FAIL %s host: handles went from %zu to %zu\n", host,
                 baseline.handles, end.handles);
    flat = false;
  }
  if (end.memory.heap_bytes > baseline.memory.heap_bytes + heap_slack) {
    std::fprintf(stderr, "FAIL %s host: heap grew from %zu to %zu bytes\n",
                 host, static_cast<size_t>(baseline.memory.heap_bytes),
                 static_cast<size_t>(end.memory.heap_bytes));
    flat = false;
  }
  if (end.memory.private_bytes >
      baseline.memory.private_bytes + private_slack) {
    std::fprintf(stderr, "FAIL %s host: private bytes grew from %zu to %zu\n",
                 host, static_cast<size_t>(baseline.memory.private_bytes),
                 static_cast<size_t>(end.memory.private_bytes));
    flat = false;
  }
  return flat;
}

} // namespace

int main(int argc, char **argv) {
  const bool ansi = argc > 1 && std::strcmp(argv[1], "--ansi") == 0;
  if (ansi) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--ansi] PATH\\TO\\Vornelix.dll [LOADS]\n",
                 argv[0]);
    return 2;
  }
  const long long wanted = argc > 2 ? std::atoll(argv[2]) : 10000;
  // Every export once, with all the arguments it pops.
  for (size_t i = 0; i < kExportCount; ++i) {
    const Call *found = nullptr;
    for (const Call &call : kCalls) {
      found = std::strcmp(call.name, kExportTable[i].name) == 0 ? &call : found;
    }
    if (found == nullptr || found->args.size() != kExportTable[i].pop_count) {
      std::fprintf(stderr, "no call of %s with its %zu arguments\n",
                   kExportTable[i].name, kExportTable[i].pop_count);
      return 2;
    }
  }
  Totals totals;
  bool flat = true;
  for (const bool registration : {false, true}) {
    flat = (ansi ? Rounds<char>(argv[1], registration, wanted, totals)
                 : Rounds<wchar_t>(argv[1], registration, wanted, totals)) &&
           flat;
  }
  std::printf("%lld loads, %lld calls, %lld failures, process %s\n",
              totals.loads, totals.calls, totals.failures,
              flat ? "flat" : "GREW");
  return totals.failures == 0 && flat ? 0 : 1;
}
