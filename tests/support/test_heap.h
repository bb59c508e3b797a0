// Host-only hooks for common/heap.h (and so for the host's installer
// nodes): count the allocations of a call, fail the k-th of them, keep the
// blocks a call leaves live, and look into every block handed back for
// bytes that must not be there. One TestHeap at a time; it puts the plain
// hooks back when it goes.
#pragma once

#if !defined(_WIN32)

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/heap.h"

namespace vornelix::test {

class TestHeap {
public:
  TestHeap() {
    State() = Counters{};
    heap::g_hooks = {&Allocate, &Release};
  }
  ~TestHeap() { heap::g_hooks = heap::kPlainHooks; }
  TestHeap(const TestHeap &) = delete;
  TestHeap &operator=(const TestHeap &) = delete;

  // Starts a new count; the `fail_at`-th allocation from here (1 for the
  // next) gives null, 0 for none.
  void Restart(size_t fail_at) {
    State().made = 0;
    State().fail_at = fail_at;
  }
  // Allocations asked for since Restart, the failed one included.
  size_t made() const { return State().made; }
  // Blocks allocated under these hooks and not yet handed back.
  size_t live() const { return State().live.size(); }

  // Every block handed back from now on, until StopWatching, is searched
  // for each pattern; found() lists what turned up since Watch ("pattern N
  // in a block of B bytes").
  void Watch(std::vector<std::vector<uint8_t>> patterns) {
    State().patterns =
        static_cast<std::vector<std::vector<uint8_t>> &&>(patterns);
    State().found.clear();
    State().searched = 0;
  }
  void StopWatching() { State().patterns.clear(); }
  const std::vector<std::string> &found() const { return State().found; }
  // Blocks searched since Watch.
  size_t searched() const { return State().searched; }

private:
  struct Counters {
    size_t made = 0;
    size_t fail_at = 0;
    size_t searched = 0;
    std::unordered_map<void *, size_t> live;
    std::vector<std::vector<uint8_t>> patterns;
    std::vector<std::string> found;
  };
  static Counters &State() {
    static Counters counters;
    return counters;
  }

  static void *Allocate(size_t bytes) {
    Counters &state = State();
    if (++state.made == state.fail_at) {
      return nullptr;
    }
    void *block = heap::PlainAllocate(bytes);
    if (block != nullptr) {
      state.live[block] = bytes;
    }
    return block;
  }

  static void Release(void *block, size_t bytes) {
    Counters &state = State();
    if (!state.patterns.empty()) {
      ++state.searched;
      const auto *data = static_cast<const uint8_t *>(block);
      for (size_t p = 0; p < state.patterns.size(); ++p) {
        const std::vector<uint8_t> &pattern = state.patterns[p];
        for (size_t at = 0; at + pattern.size() <= bytes; ++at) {
          if (std::memcmp(data + at, pattern.data(), pattern.size()) == 0) {
            state.found.push_back("pattern " + std::to_string(p) +
                                  " in a block of " + std::to_string(bytes) +
                                  " bytes");
            break;
          }
        }
      }
    }
    state.live.erase(block);
    heap::PlainRelease(block, bytes);
  }
};

} // namespace vornelix::test

#endif
