#include "plugin/ansi_installer_stack.h"

#include <cstring>

#include "platform/platform.h"

namespace vornelix::plugin {

AnsiInstallerStack::AnsiInstallerStack(int32_t string_size)
    : string_size_(string_size) {
  extra_.exec_flags = &flags_;
}

AnsiInstallerStack::~AnsiInstallerStack() {
  while (top_ != nullptr) {
    AnsiStackNode *next = top_->next;
    platform::FreeNode(top_);
    top_ = next;
  }
}

bool AnsiInstallerStack::Push(const ByteString &bytes) {
  const size_t size = string_size_ > 0 ? static_cast<size_t>(string_size_) : 1;
  auto *node = static_cast<AnsiStackNode *>(
      platform::AllocateNode(sizeof(AnsiStackNode) + size));
  if (node == nullptr) {
    return false;
  }
  const size_t count = bytes.size() < size ? bytes.size() : size - 1;
  std::memcpy(node->text, bytes.data(), count);
  node->text[count] = 0;
  node->next = top_;
  top_ = node;
  return true;
}

ByteString AnsiInstallerStack::Pop() {
  if (top_ == nullptr) {
    return ByteString();
  }
  AnsiStackNode *node = top_;
  top_ = node->next;
  ByteString bytes(reinterpret_cast<const uint8_t *>(node->text),
                   std::strlen(node->text));
  platform::FreeNode(node);
  return bytes;
}

size_t AnsiInstallerStack::Depth() const {
  size_t depth = 0;
  for (const AnsiStackNode *node = top_; node != nullptr; node = node->next) {
    ++depth;
  }
  return depth;
}

void AnsiInstallerStack::Call(AnsiExportFunction function,
                              int32_t string_size) {
  function(nullptr, string_size, variables_, &top_, &extra_);
}

void AnsiInstallerStack::CallWithoutStack(AnsiExportFunction function) {
  function(nullptr, string_size_, variables_, nullptr, &extra_);
}

} // namespace vornelix::plugin
