// The library's own heap blocks (strings, scratch buffers), apart from the
// installer's nodes: Allocate gives an uninitialised block or null, Release
// takes it back with the size it was asked for (null is no block).
// WipeAndRelease clears the block first (common/wipe.h), for every block
// that may have held a key or a text.
//
// On Windows these are the C heap and nothing else, so that the DLL stays
// small and imports nothing new. On the host they are the platform's
// (platform/host/heap.cpp), which a test platform linked before it
// replaces (support/test_platform) to count, fail or look into blocks.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "common/wipe.h"

namespace vornelix::heap {

#if defined(_WIN32)

inline void *Allocate(size_t bytes) {
  return std::malloc(bytes);
}
inline void Release(void *block, size_t /*bytes*/) {
  std::free(block);
}

#else

void *Allocate(size_t bytes);
void Release(void *block, size_t bytes);

#endif

// One copy for the whole library: inlined into every string's destructor
// it cost the amd64 DLL 512 bytes.
[[gnu::noinline]] inline void WipeAndRelease(void *block, size_t bytes) {
  Wipe(block, bytes);
  Release(block, bytes);
}

} // namespace vornelix::heap
