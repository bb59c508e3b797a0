// The library's own heap blocks (strings, scratch buffers), apart from the
// installer's nodes: Allocate gives an uninitialised block or null, Release
// takes it back with the size it was asked for. WipeAndRelease clears the
// block first (common/wipe.h), for every block that may have held a key or
// a text.
//
// On Windows these are the C heap and nothing else, so that the DLL stays
// small and imports nothing new. The host build routes them through hooks
// that tests replace, to fail the k-th allocation or to look into every
// block handed back; the host's node allocator (platform/host/heap.cpp)
// goes through the same hooks, so one hook sees every allocation of a call.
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

struct Hooks {
  void *(*allocate)(size_t bytes);
  void (*release)(void *block, size_t bytes);
};

inline void *PlainAllocate(size_t bytes) {
  return std::malloc(bytes == 0 ? 1 : bytes);
}
inline void PlainRelease(void *block, size_t /*bytes*/) {
  std::free(block);
}
constexpr Hooks kPlainHooks = {&PlainAllocate, &PlainRelease};

// The hooks in service; tests set them (and put kPlainHooks back) while no
// block from other hooks is live, or with hooks that free alike.
inline Hooks g_hooks = kPlainHooks;

inline void *Allocate(size_t bytes) {
  return g_hooks.allocate(bytes);
}
inline void Release(void *block, size_t bytes) {
  if (block != nullptr) {
    g_hooks.release(block, bytes);
  }
}

#endif

// One copy for the whole library: inlined into every string's destructor
// it cost the amd64 DLL 512 bytes.
[[gnu::noinline]] inline void WipeAndRelease(void *block, size_t bytes) {
  Wipe(block, bytes);
  Release(block, bytes);
}

} // namespace vornelix::heap
