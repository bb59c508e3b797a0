// The installer's node allocator stood in for by the C heap. Tests can make
// the next allocations fail to drive the paths that real installers reach
// only under memory pressure.
#include <cstdlib>

#include "platform/host/heap_control.h"
#include "platform/platform.h"

namespace vornelix::platform {
namespace {
int g_failures_pending = 0;
int g_allocations_skipped = 0;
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
  return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void FreeNode(void *node) {
  std::free(node);
}

namespace host {
void FailNodeAllocations(int skip, int count) {
  g_allocations_skipped = skip;
  g_failures_pending = count;
}
} // namespace host

} // namespace vornelix::platform
