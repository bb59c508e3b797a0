// The members of BasicFrame (plugin/frame.h), for the two files that
// instantiate it: frame.cpp for the Unicode plug-in, ansi_frame.cpp for the
// ANSI one.
#pragma once

#include <cstring>

#include "common/wipe.h"
#include "platform/platform.h"
#include "plugin/export_table.h"
#include "plugin/frame.h"
#include "plugin/stay_loaded.h"

namespace vornelix::plugin {
namespace frame_detail {

// Units before the first NUL of `text`, reading at most `cap` of them.
template <typename Unit> size_t BoundedLength(const Unit *text, size_t cap) {
  if constexpr (sizeof(Unit) == 1) {
    const void *nul = std::memchr(text, 0, cap);
    return nul != nullptr
               ? static_cast<size_t>(static_cast<const Unit *>(nul) - text)
               : cap;
  } else {
    size_t length = 0;
    while (length < cap && text[length] != 0) {
      ++length;
    }
    return length;
  }
}

} // namespace frame_detail

template <typename Policy>
BasicFrame<Policy>::BasicFrame(int32_t string_size, Node **stack_top,
                               ExtraParameters *extra) {
  string_size_ = string_size;
  stack_top_ = stack_top;
  StayLoaded(extra);
  // A size of 0 leaves no room even for a terminator; it fails like a buffer
  // that cannot be had rather than risk writing a unit the installer did
  // not give us. Both plug-ins take the same sizes.
  if (string_size >= 1 && string_size <= kMaxStringSize) {
    work_ = static_cast<Unit *>(platform::AllocateNode(
        static_cast<size_t>(string_size) * sizeof(Unit)));
  }
  if (work_ == nullptr && extra != nullptr && extra->exec_flags != nullptr) {
    extra->exec_flags->exec_error = 1;
  }
}

template <typename Policy> BasicFrame<Policy>::~BasicFrame() {
  if (secret_) {
    // Each pop zeroes the buffer first, so only the last text is left in it.
    Wipe(work_, held_ * sizeof(Unit));
  }
  platform::FreeNode(work_);
}

template <typename Policy>
size_t BasicFrame<Policy>::PopInto(Unit *buffer, int32_t bound) {
  Node *top = *stack_top_;
  const auto *text = reinterpret_cast<const Unit *>(top->text);
  const size_t limit = static_cast<size_t>(bound) - 1;
  // The units past the cut the policy looks at are still inside the
  // node's string-size units.
  const size_t available =
      frame_detail::BoundedLength(text, limit + Policy::kLookAhead);
  const size_t kept = Policy::CutLength(text, available, limit);
  std::memcpy(buffer, text, kept * sizeof(Unit));
  if (secret_) {
    // The units the length scan read; the node holds at least these.
    Wipe(top->text, available * sizeof(Unit));
  }
  *stack_top_ = top->next;
  platform::FreeNode(top);
  return kept;
}

template <typename Policy> size_t BasicFrame<Policy>::PopIntoWork() {
  std::memset(work_, 0, static_cast<size_t>(string_size_) * sizeof(Unit));
  if (stack_top_ == nullptr || *stack_top_ == nullptr) {
    return 0;
  }
  held_ = PopInto(work_, string_size_);
  return held_;
}

template <typename Policy>
typename BasicFrame<Policy>::NativeString BasicFrame<Policy>::PopNative() {
  const size_t kept = PopIntoWork();
  NativeString text(work_, kept);
  if (text.size() != kept) {
    lost_argument_ = true;
  }
  return text;
}

// Converted from the work buffer itself: a copy of a long argument beside
// its conversion would be the call's largest buffer.
template <typename Policy> ByteString BasicFrame<Policy>::PopGbk() {
  const size_t kept = PopIntoWork();
  return Policy::ToGbk(work_, kept, &lost_argument_);
}

template <typename Policy> int32_t BasicFrame<Policy>::PopNumber() {
  if (stack_top_ == nullptr || *stack_top_ == nullptr) {
    return 0;
  }
  Unit number[kNumberBufferUnits] = {};
  PopInto(number,
          Policy::kNumberWithinStringSize && string_size_ < kNumberBufferUnits
              ? string_size_
              : kNumberBufferUnits);
  return ParseNumber(number);
}

template <typename Policy>
void BasicFrame<Policy>::Push(const Unit *units, size_t count) {
  if (stack_top_ == nullptr) {
    return;
  }
  // The node as the installer makes its own: the declared node, whose one
  // unit and padding give the terminator room, then the string's units.
  auto *node = static_cast<Node *>(platform::AllocateNode(
      sizeof(Node) + static_cast<size_t>(string_size_) * sizeof(Unit)));
  if (node == nullptr) {
    // Nothing to report through: the installer's error flag means only a
    // missing work buffer, so the result is dropped and the call returns.
    return;
  }
  // Past the cut only the policy's look-ahead counts, so a result longer
  // than the node (a percent-encoded text can be three times it) is not
  // scanned whole.
  const size_t limit = static_cast<size_t>(string_size_) - 1;
  const size_t scan = limit + Policy::kLookAhead;
  const size_t length =
      frame_detail::BoundedLength(units, count < scan ? count : scan);
  const size_t kept = Policy::CutLength(units, length, limit);
  std::memcpy(node->text, units, kept * sizeof(Unit));
  node->next = *stack_top_;
  *stack_top_ = node;
}

template <typename Policy> void BasicFrame<Policy>::PushGbk(ByteString &&gbk) {
  const NativeString native = Policy::FromGbk(gbk);
  gbk = ByteString();
  Push(native.data(), native.size());
}

template <typename Policy> void BasicFrame<Policy>::PushNumber(int32_t value) {
  char16_t text[platform::kDecimalBufferUnits];
  const int32_t length = platform::FormatDecimal(text, value);
  // Digits and "-" are ASCII in every ANSI code page. On the stack, so that
  // a number is never lost to memory.
  Unit units[platform::kDecimalBufferUnits];
  for (int32_t i = 0; i < length; ++i) {
    units[i] = static_cast<Unit>(text[i]);
  }
  Push(units, static_cast<size_t>(length));
}

} // namespace vornelix::plugin
