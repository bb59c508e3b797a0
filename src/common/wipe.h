// Clearing memory that held a secret (a key block, round keys, a plaintext,
// a work buffer that held either) before it is released or goes out of
// scope. A memset of memory that is never read again is a dead store the
// optimiser may drop; the empty asm below claims to read the memory, so the
// store must happen. The same form works with gcc, clang and mingw.
#pragma once

#include <cstddef>
#include <cstring>

namespace vornelix {

inline void Wipe(void *memory, size_t bytes) {
  if (memory == nullptr || bytes == 0) {
    return;
  }
  std::memset(memory, 0, bytes);
  __asm__ __volatile__("" : : "r"(memory) : "memory");
}

} // namespace vornelix
