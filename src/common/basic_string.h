// A growable, length-counted string of code units, kept NUL-terminated.
//
// The library is built without exceptions so that nothing can unwind into
// the installer. This type therefore reports allocation failure by return
// value instead of throwing: every operation that may allocate either
// succeeds or leaves the string as it was and returns false. A copy that
// cannot be allocated is empty. data() is never null.
//
// Every block a string gives back, when it is destroyed, grows or shrinks,
// is cleared first (common/wipe.h): a string may hold a key or a
// plaintext, and marking those few would leave every copy, conversion and
// growth on the way to be marked as well. The clear costs a memset of the
// block beside the work that filled it: within the noise of make bench for
// 1 MiB conversions and ECB runs and for calls of the text exports; 2 to 4
// microseconds more on a search of an 8191-unit text, whose work is
// otherwise little more than the copies. Blocks come
// from common/heap.h, never from realloc, which would hand back a moved
// block uncleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "common/heap.h"

namespace vornelix {

template <typename Unit> class BasicString {
public:
  BasicString() = default;

  // Copies `count` units; an embedded NUL is kept (callers decide where a
  // text ends, see FromTerminated).
  BasicString(const Unit *units, size_t count) { Append(units, count); }

  // Copies `text` up to, not including, its first NUL.
  static BasicString FromTerminated(const Unit *text) {
    return BasicString(text, LengthOf(text));
  }

  // Copies units[0..count) up to the first NUL within them.
  static BasicString FromBounded(const Unit *units, size_t count) {
    size_t length = 0;
    while (length < count && units[length] != 0) {
      ++length;
    }
    return BasicString(units, length);
  }

  BasicString(const BasicString &other) { Append(other.data(), other.size_); }

  BasicString(BasicString &&other) noexcept
      : units_(other.units_), size_(other.size_), capacity_(other.capacity_) {
    other.units_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }

  BasicString &operator=(const BasicString &other) {
    if (this != &other) {
      BasicString copy(other);
      Swap(copy);
    }
    return *this;
  }

  BasicString &operator=(BasicString &&other) noexcept {
    BasicString moved(static_cast<BasicString &&>(other));
    Swap(moved);
    return *this;
  }

  ~BasicString() { heap::WipeAndRelease(units_, BlockBytes(capacity_)); }

  const Unit *data() const { return units_ != nullptr ? units_ : kEmpty; }
  // Writable units; only valid for a non-empty string.
  Unit *mutable_data() { return units_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Unit operator[](size_t index) const { return data()[index]; }

  void Clear() {
    size_ = 0;
    if (units_ != nullptr)
      units_[0] = 0;
  }

  bool Append(Unit unit) { return Append(&unit, 1); }

  // `units` may lie within this string: it is found again after Reserve,
  // which may move the block.
  bool Append(const Unit *units, size_t count) {
    if (count == 0) {
      return true;
    }
    if (count > kMaxSize - size_) {
      return false;
    }
    const std::less<const Unit *> before;
    const bool inside = units_ != nullptr && !before(units, units_) &&
                        before(units, units_ + capacity_ + 1);
    const size_t offset = inside ? static_cast<size_t>(units - units_) : 0;
    if (!Reserve(size_ + count)) {
      return false;
    }
    std::memmove(units_ + size_, inside ? units_ + offset : units,
                 count * sizeof(Unit));
    size_ += count;
    units_[size_] = 0;
    return true;
  }

  // Sets the size to `count` units, keeping the first of them; units beyond
  // the old size are unspecified until written through mutable_data(), for
  // routines that fill a string in place. False, changing nothing, when
  // memory runs out.
  bool Resize(size_t count) {
    if (!Reserve(count)) {
      return false;
    }
    size_ = count;
    units_[size_] = 0;
    return true;
  }

  // Gives back the room beyond the size; keeps it when the smaller block
  // cannot be had.
  void ShrinkToFit() {
    if (units_ == nullptr || size_ == capacity_) {
      return;
    }
    MoveTo(size_);
  }

  // Makes room for `count` units without changing the contents.
  bool Reserve(size_t count) {
    if (count <= capacity_ && units_ != nullptr) {
      return true;
    }
    if (count > kMaxSize) {
      return false;
    }
    size_t grown = capacity_ + capacity_ / 2;
    size_t capacity = count > grown ? count : grown;
    if (capacity > kMaxSize) {
      capacity = kMaxSize;
    }
    return MoveTo(capacity);
  }

  bool operator==(const BasicString &other) const {
    return size_ == other.size_ &&
           std::memcmp(data(), other.data(), size_ * sizeof(Unit)) == 0;
  }
  bool operator!=(const BasicString &other) const { return !(*this == other); }

  static size_t LengthOf(const Unit *text) {
    size_t length = 0;
    while (text[length] != 0) {
      ++length;
    }
    return length;
  }

private:
  // Keeps (capacity + 1) * sizeof(Unit) far from overflow on 32-bit hosts.
  static constexpr size_t kMaxSize = SIZE_MAX / 4 / sizeof(Unit);
  static constexpr Unit kEmpty[1] = {0};

  static size_t BlockBytes(size_t capacity) {
    return (capacity + 1) * sizeof(Unit);
  }

  // Moves the units into a block of `capacity` (>= size) units, clearing
  // and releasing the old one; false, changing nothing, when the new block
  // cannot be had.
  [[gnu::noinline]] bool MoveTo(size_t capacity) {
    auto *block = static_cast<Unit *>(heap::Allocate(BlockBytes(capacity)));
    if (block == nullptr) {
      return false;
    }
    if (units_ != nullptr) {
      std::memcpy(block, units_, size_ * sizeof(Unit));
      heap::WipeAndRelease(units_, BlockBytes(capacity_));
    }
    units_ = block;
    capacity_ = capacity;
    units_[size_] = 0;
    return true;
  }

  void Swap(BasicString &other) {
    Unit *units = units_;
    units_ = other.units_;
    other.units_ = units;
    size_t size = size_;
    size_ = other.size_;
    other.size_ = size;
    size_t capacity = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = capacity;
  }

  Unit *units_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Bytes: code page 936, UTF-8 or binary cipher text.
using ByteString = BasicString<uint8_t>;
// UTF-16 code units, as the installer hands them over.
using WideString = BasicString<char16_t>;

} // namespace vornelix
