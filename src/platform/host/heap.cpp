// The host's heap: the library's blocks (common/heap.h) from the C heap,
// and the installer's nodes from the same, so that one heap sees every
// allocation of a call. The test platform (support/test_platform) defines
// these four functions too and, linked first, replaces them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/heap.h"
#include "platform/platform.h"

namespace vornelix {
namespace {

// FreeNode is given no size, as GlobalFree is not: each node carries its
// block's size in front of it, in a header that keeps the node aligned for
// any type.
constexpr size_t kHeader = alignof(std::max_align_t);

} // namespace

namespace heap {

void *Allocate(size_t bytes) {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void Release(void *block, size_t /*bytes*/) {
  std::free(block);
}

} // namespace heap

namespace platform {

void *AllocateNode(size_t bytes) {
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

} // namespace platform
} // namespace vornelix
