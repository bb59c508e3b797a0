// The peak heap of one call of each export, beside the frame alone: how
// far the live heap grows above its level before the call, at any moment
// during it. Memory is counted by interposing the C allocator in this
// program (every malloc, calloc, realloc and free, operator new included),
// in usable bytes of each block: the allocator's rounding counts, its
// headers do not. Nodes popped during the call count as given back once
// freed, and the result node as taken.
//
// Prints one line per call, "<Ours|Frame>_<export>/<case> <bytes>", for
// bench/run.sh; the cases are those of the per-call benchmark.
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plugin/host_calls.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace {

// One thread only: the library starts none and the harness neither.
size_t g_live = 0;
size_t g_peak = 0;

void Taken(void *block) {
  if (block != nullptr) {
    g_live += malloc_usable_size(block);
    if (g_live > g_peak) {
      g_peak = g_live;
    }
  }
}

void Given(void *block) {
  if (block != nullptr) {
    g_live -= malloc_usable_size(block);
  }
}

} // namespace

extern "C" {

void *malloc(size_t size) noexcept {
  void *block = __libc_malloc(size);
  Taken(block);
  return block;
}

void *calloc(size_t count, size_t size) noexcept {
  void *block = __libc_calloc(count, size);
  Taken(block);
  return block;
}

void *realloc(void *block, size_t size) noexcept {
  const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void *moved = __libc_realloc(block, size);
  if (moved != nullptr || size == 0) {
    g_live -= before;
    Taken(moved);
  }
  return moved;
}

void free(void *block) noexcept {
  Given(block);
  __libc_free(block);
}

void *memalign(size_t alignment, size_t size) noexcept {
  void *block = __libc_memalign(alignment, size);
  Taken(block);
  return block;
}

void *aligned_alloc(size_t alignment, size_t size) noexcept {
  return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
  void *block = memalign(alignment, size);
  if (block == nullptr) {
    return 12; // ENOMEM
  }
  *out = block;
  return 0;
}

} // extern "C"

namespace {

using vornelix::WideString;
using vornelix::bench::CallCase;
using vornelix::plugin::ExportFunction;
using vornelix::plugin::InstallerStack;

size_t PeakOfCall(const CallCase &c, ExportFunction function) {
  const std::vector<WideString> arguments =
      vornelix::bench::ToWide(c.arguments);
  vornelix::bench::SetFramePops(c);
  InstallerStack stack(c.string_size);
  // Once to warm whatever is made on first use, then the call measured.
  for (int run = 0; run < 2; ++run) {
    vornelix::bench::PushArguments(stack, arguments);
    const size_t before = g_live;
    g_peak = g_live;
    stack.Call(function);
    const size_t peak = g_peak - before;
    stack.Pop();
    if (run == 1) {
      return peak;
    }
  }
  return 0;
}

} // namespace

int main() {
  const std::vector<CallCase> cases =
      vornelix::bench::CallCases(&vornelix::bench::CallOnHost);
  for (const CallCase &c : cases) {
    std::printf(
        "Ours_%s %zu\n", c.Name().c_str(),
        PeakOfCall(c, vornelix::plugin::FindExport(c.export_name.c_str())));
    std::printf("Frame_%s %zu\n", c.Name().c_str(),
                PeakOfCall(c, &vornelix::bench::FrameAlone));
  }
  return 0;
}
