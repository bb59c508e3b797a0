#include <windows.h>

#include "platform/platform.h"

namespace vornelix::platform {

// The installer frees what we push with GlobalFree, and we free what it
// pushed: both sides must use the same allocator.
void *AllocateNode(size_t bytes) {
  return GlobalAlloc(GPTR, bytes);
}

void FreeNode(void *node) {
  if (node != nullptr) {
    GlobalFree(static_cast<HGLOBAL>(node));
  }
}

} // namespace vornelix::platform
