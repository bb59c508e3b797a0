#include "test_platform/test_heap.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "common/heap.h"
#include "platform/platform.h"

namespace vornelix {
namespace {

struct State {
  bool active = false;
  size_t made = 0;
  size_t fail_at = 0;
  size_t searched = 0;
  std::unordered_map<void *, size_t> live;
  std::vector<std::vector<uint8_t>> patterns;
  std::vector<std::string> found;
  test::TestHeap::ReleaseObserver observer = nullptr;
  int node_failures_pending = 0;
  int node_allocations_skipped = 0;
};

State &Heap() {
  static State state;
  return state;
}

void *PlainAllocate(size_t bytes) {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void Search(const State &state, const uint8_t *data, size_t bytes,
            std::vector<std::string> *found) {
  for (size_t p = 0; p < state.patterns.size(); ++p) {
    const std::vector<uint8_t> &pattern = state.patterns[p];
    for (size_t at = 0; at + pattern.size() <= bytes; ++at) {
      if (std::memcmp(data + at, pattern.data(), pattern.size()) == 0) {
        found->push_back("pattern " + std::to_string(p) + " in a block of " +
                         std::to_string(bytes) + " bytes");
        break;
      }
    }
  }
}

// FreeNode is given no size, as GlobalFree is not: each node carries its
// block's size in front of it, in a header that keeps the node aligned for
// any type (as platform/host/heap.cpp lays it out).
constexpr size_t kHeader = alignof(std::max_align_t);

} // namespace

namespace heap {

void *Allocate(size_t bytes) {
  State &state = Heap();
  if (!state.active) {
    return PlainAllocate(bytes);
  }
  if (++state.made == state.fail_at) {
    return nullptr;
  }
  void *block = PlainAllocate(bytes);
  if (block != nullptr) {
    state.live[block] = bytes;
  }
  return block;
}

void Release(void *block, size_t bytes) {
  if (block == nullptr) {
    return;
  }
  State &state = Heap();
  if (state.active) {
    if (state.observer != nullptr) {
      state.observer(block, bytes);
    }
    if (!state.patterns.empty()) {
      ++state.searched;
      Search(state, static_cast<const uint8_t *>(block), bytes, &state.found);
    }
    state.live.erase(block);
  }
  std::free(block);
}

} // namespace heap

namespace platform {

void *AllocateNode(size_t bytes) {
  State &state = Heap();
  if (state.node_failures_pending > 0) {
    if (state.node_allocations_skipped > 0) {
      --state.node_allocations_skipped;
    } else {
      --state.node_failures_pending;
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

} // namespace platform

namespace test {

TestHeap::TestHeap() {
  State &state = Heap();
  state.active = true;
  state.made = 0;
  state.fail_at = 0;
  state.searched = 0;
  state.live.clear();
  state.patterns.clear();
  state.found.clear();
  state.observer = nullptr;
}
TestHeap::~TestHeap() {
  State &state = Heap();
  state.active = false;
  state.observer = nullptr;
  state.patterns.clear();
}

void TestHeap::Restart(size_t fail_at) {
  Heap().made = 0;
  Heap().fail_at = fail_at;
}
size_t TestHeap::made() const {
  return Heap().made;
}
size_t TestHeap::live() const {
  return Heap().live.size();
}

void TestHeap::Watch(std::vector<std::vector<uint8_t>> patterns) {
  Heap().patterns = static_cast<std::vector<std::vector<uint8_t>> &&>(patterns);
  Heap().found.clear();
  Heap().searched = 0;
}
void TestHeap::StopWatching() {
  Heap().patterns.clear();
}
const std::vector<std::string> &TestHeap::found() const {
  return Heap().found;
}
size_t TestHeap::searched() const {
  return Heap().searched;
}
void TestHeap::Observe(ReleaseObserver observer) {
  Heap().observer = observer;
}

void FailNodeAllocations(int skip, int count) {
  Heap().node_allocations_skipped = skip;
  Heap().node_failures_pending = count;
}

} // namespace test
} // namespace vornelix
