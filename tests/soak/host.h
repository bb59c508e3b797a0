// What the process holds, for the programs that load the real plug-in (the
// soak, the reload test), to show that calls and loads leave nothing
// behind; their stack is loader/loader_stack.h.
#pragma once

#include <windows.h>
// After windows.h, whose types they use.
#include <psapi.h>
#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vornelix::test::host {

// The bytes in use on every heap of the process and its commit charge.
struct Memory {
  SIZE_T heap_bytes;
  SIZE_T private_bytes;
};

inline Memory Measure() {
  Memory memory = {0, 0};
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry = {};
    if (!HeapLock(heaps[i])) {
      continue;
    }
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        memory.heap_bytes += entry.cbData;
      }
    }
    HeapUnlock(heaps[i]);
  }
  // The commit charge: PagefileUsage, which Windows reports equal to
  // PrivateUsage and which wine fills where it leaves PrivateUsage at 0.
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    memory.private_bytes = counters.PagefileUsage;
  }
  return memory;
}

// The modules mapped into the process.
inline std::vector<HMODULE> Modules() {
  std::vector<HMODULE> modules(256);
  DWORD needed = 0;
  while (EnumProcessModules(
             GetCurrentProcess(), modules.data(),
             static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed) &&
         needed > modules.size() * sizeof(HMODULE)) {
    modules.resize(needed / sizeof(HMODULE));
  }
  modules.resize(needed / sizeof(HMODULE));
  return modules;
}

inline bool IsMapped(HMODULE module) {
  for (HMODULE mapped : Modules()) {
    if (mapped == module) {
      return true;
    }
  }
  return false;
}

// The handles the process holds, from the system's table of every
// process's handles: wine answers GetProcessHandleCount with 0.
inline size_t HandleCount() {
  struct Entry { // one handle, as the extended table lists it
    void *object;
    ULONG_PTR process_id;
    ULONG_PTR value;
    ULONG access;
    USHORT creator_back_trace;
    USHORT object_type;
    ULONG attributes;
    ULONG reserved;
  };
  struct Table {
    ULONG_PTR count;
    ULONG_PTR reserved;
    Entry entries[1];
  };
  constexpr ULONG kExtendedHandleInformation = 64;
  constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  using Query = NTSTATUS(NTAPI *)(ULONG, void *, ULONG, ULONG *);
  static const auto query =
      reinterpret_cast<Query>(reinterpret_cast<void *>(GetProcAddress(
          GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) {
    std::fprintf(stderr, "no NtQuerySystemInformation\n");
    std::exit(2);
  }
  std::vector<unsigned char> buffer(1 << 16);
  ULONG needed = 0;
  NTSTATUS status;
  while ((status = query(kExtendedHandleInformation, buffer.data(),
                         static_cast<ULONG>(buffer.size()), &needed)) ==
         kLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) {
    std::fprintf(stderr, "handle table unavailable (status 0x%lx)\n",
                 static_cast<unsigned long>(status));
    std::exit(2);
  }
  const auto *table = reinterpret_cast<const Table *>(buffer.data());
  const ULONG_PTR self = GetCurrentProcessId();
  size_t count = 0;
  for (ULONG_PTR i = 0; i < table->count; ++i) {
    count += table->entries[i].process_id == self ? 1 : 0;
  }
  return count;
}

} // namespace vornelix::test::host
