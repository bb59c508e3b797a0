// The installer's node allocator stood in for by the library's heap
// (common/heap.h), so that a test's hooks see nodes beside strings. Tests
// can also make the next node allocations fail to drive the paths that
// real installers reach only under memory pressure.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/heap.h"
#include "platform/host/heap_control.h"
#include "platform/platform.h"

namespace vornelix::platform {
namespace {
int g_failures_pending = 0;
int g_allocations_skipped = 0;

// FreeNode is given no size, as GlobalFree is not: each node carries its
// block's size in front of it, in a header that keeps the node aligned for
// any type.
constexpr size_t kHeader = alignof(std::max_align_t);
} // namespace

void *AllocateNode(size_t bytes) {
  if (g_failures_pending > 0) {
    if (g_allocations_skipped > 0) {
      --g_allocations_skipped;
    } else {
      --g_failures_pending;
      return nullptr;
    }
  }
  const size_t block_bytes = kHeader + (bytes == 0 ? 1 : bytes);
  auto *block = static_cast<uint8_t *>(heap::Allocate(block_bytes));
  if (block == nullptr) {
    return nullptr;
  }
  std::memset(block, 0, block_bytes);
  std::memcpy(block, &block_bytes, sizeof block_bytes);
  return block + kHeader;
}

void FreeNode(void *node) {
  if (node == nullptr) {
    return;
  }
  uint8_t *block = static_cast<uint8_t *>(node) - kHeader;
  size_t block_bytes;
  std::memcpy(&block_bytes, block, sizeof block_bytes);
  heap::Release(block, block_bytes);
}

namespace host {
void FailNodeAllocations(int skip, int count) {
  g_allocations_skipped = skip;
  g_failures_pending = count;
}
} // namespace host

} // namespace vornelix::platform
