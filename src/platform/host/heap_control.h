// Host-only control of the node allocator, for tests. Every allocation,
// nodes and the library's own blocks alike, also goes through the hooks of
// common/heap.h.
#pragma once

namespace vornelix::platform::host {

// Lets `skip` node allocations succeed, then fails the next `count`.
// FailNodeAllocations(0, 0) restores normal service.
void FailNodeAllocations(int skip, int count);

} // namespace vornelix::platform::host
