#include "plugin/installer_stack.h"

#include <cstring>

#include "platform/platform.h"

namespace vornelix::plugin {

InstallerStack::InstallerStack(int32_t string_size)
    : string_size_(string_size) {
  extra_.exec_flags = &flags_;
}

InstallerStack::~InstallerStack() {
  while (top_ != nullptr) {
    StackNode *next = top_->next;
    platform::FreeNode(top_);
    top_ = next;
  }
}

bool InstallerStack::Push(const WideString &text) {
  const size_t units = string_size_ > 0 ? static_cast<size_t>(string_size_) : 1;
  auto *node = static_cast<StackNode *>(
      platform::AllocateNode(kNodeTextOffset + units * sizeof(char16_t)));
  if (node == nullptr) {
    return false;
  }
  const size_t count = text.size() < units ? text.size() : units - 1;
  std::memcpy(node->text, text.data(), count * sizeof(char16_t));
  node->text[count] = 0;
  node->next = top_;
  top_ = node;
  return true;
}

WideString InstallerStack::Pop() {
  if (top_ == nullptr) {
    return WideString();
  }
  StackNode *node = top_;
  top_ = node->next;
  WideString text = WideString::FromTerminated(node->text);
  platform::FreeNode(node);
  return text;
}

size_t InstallerStack::Depth() const {
  size_t depth = 0;
  for (const StackNode *node = top_; node != nullptr; node = node->next) {
    ++depth;
  }
  return depth;
}

void InstallerStack::Call(ExportFunction function, int32_t string_size) {
  function(nullptr, string_size, variables_, &top_, &extra_);
}

void InstallerStack::CallWithoutStack(ExportFunction function) {
  function(nullptr, string_size_, variables_, nullptr, &extra_);
}

} // namespace vornelix::plugin
