// The host test platform: the library's heap (common/heap.h) and the
// installer's nodes (platform/platform.h) as the host platform gives them,
// plus what tests ask of them. Linked as objects, before the libraries, so
// that its definitions replace the host platform's (test_heap.cpp); plain
// service until asked otherwise.
#pragma once

#if !defined(_WIN32)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornelix::test {

// Counts the allocations of a call, fails the k-th of them, keeps the
// blocks a call leaves live and looks into every block handed back. One
// TestHeap at a time; plain service again when it goes.
class TestHeap {
public:
  TestHeap();
  ~TestHeap();
  TestHeap(const TestHeap &) = delete;
  TestHeap &operator=(const TestHeap &) = delete;

  // Starts a new count; the `fail_at`-th allocation from here (1 for the
  // next) gives null, 0 for none.
  void Restart(size_t fail_at);
  // Allocations asked for since Restart, the failed one included.
  size_t made() const;
  // Blocks allocated under this heap and not yet handed back.
  size_t live() const;

  // Every block handed back from now on, until StopWatching, is searched
  // for each pattern; found() lists what turned up since Watch ("pattern N
  // in a block of B bytes").
  void Watch(std::vector<std::vector<uint8_t>> patterns);
  void StopWatching();
  const std::vector<std::string> &found() const;
  // Blocks searched since Watch.
  size_t searched() const;

  // Shown every block handed back, before it is freed.
  using ReleaseObserver = void (*)(const void *block, size_t bytes);
  void Observe(ReleaseObserver observer);
};

// Lets `skip` node allocations succeed, then fails the next `count`;
// FailNodeAllocations(0, 0) restores normal service. With or without a
// TestHeap.
void FailNodeAllocations(int skip, int count);

} // namespace vornelix::test

#endif
