// The installer's side of a call, for everything that calls the exports
// without a real installer: tests, fuzzers, the command-line tool and the
// benchmarks. One stand-in over the unit of the installer's strings: a
// stack laid out as the installer lays it out (a link, then string-size
// units of text), with nodes from the same allocator, and the records the
// frame writes to. InstallerStack holds UTF-16 strings for the Unicode
// exports, AnsiInstallerStack the byte strings of an installer built
// without Unicode for the ANSI ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/basic_string.h"
#include "platform/platform.h"
#include "plugin/ansi_exports.h"
#include "plugin/exports.h"
#include "plugin/frame.h"

namespace vornelix::plugin {

template <typename String> struct StringUnit;
template <typename Unit> struct StringUnit<BasicString<Unit>> {
  using Type = Unit;
};

// Node is the installer's stack node, Function the exports' signature over
// it; String holds a node's text outside the stack.
template <typename Node, typename Function, typename String>
class BasicInstallerStack {
public:
  // The unit of the node's text (char16_t, or char in an ANSI installer).
  using NodeUnit = std::remove_extent_t<decltype(Node::text)>;
  using Unit = typename StringUnit<String>::Type;
  static_assert(sizeof(NodeUnit) == sizeof(Unit),
                "a node's text and the string hold units of one size");

  // Nodes are sized for `string_size` units, as the installer sizes them.
  explicit BasicInstallerStack(int32_t string_size = 1024)
      : string_size_(string_size) {
    extra_.exec_flags = &flags_;
  }
  ~BasicInstallerStack() {
    while (top_ != nullptr) {
      Node *next = top_->next;
      platform::FreeNode(top_);
      top_ = next;
    }
  }
  BasicInstallerStack(const BasicInstallerStack &) = delete;
  BasicInstallerStack &operator=(const BasicInstallerStack &) = delete;

  // Pushes a copy of `text` cut to string size - 1 units with no regard to
  // characters, as the installer's own copy does. False when the node
  // cannot be allocated.
  bool Push(const String &text) {
    const size_t units =
        string_size_ > 0 ? static_cast<size_t>(string_size_) : 1;
    auto *node = static_cast<Node *>(platform::AllocateNode(
        offsetof(Node, text) + units * sizeof(NodeUnit)));
    if (node == nullptr) {
      return false;
    }
    const size_t count = text.size() < units ? text.size() : units - 1;
    std::memcpy(node->text, text.data(), count * sizeof(NodeUnit));
    node->text[count] = 0;
    node->next = top_;
    top_ = node;
    return true;
  }
  bool Push(const Unit *text) { return Push(String::FromTerminated(text)); }
  // Pops the top string ("" when empty), freeing its node.
  String Pop() {
    if (top_ == nullptr) {
      return String();
    }
    Node *node = top_;
    top_ = node->next;
    String text =
        String::FromTerminated(reinterpret_cast<const Unit *>(node->text));
    platform::FreeNode(node);
    return text;
  }
  size_t Depth() const {
    size_t depth = 0;
    for (const Node *node = top_; node != nullptr; node = node->next) {
      ++depth;
    }
    return depth;
  }
  Node *Top() const { return top_; }

  // Calls `function` as the installer does, with this stack's cell.
  void Call(Function function) { Call(function, string_size_); }
  // The same with another string size than the nodes were made for, as a
  // differently built installer would pass.
  void Call(Function function, int32_t string_size) {
    function(nullptr, string_size, variables_, &top_, &extra_);
  }
  // Calls with a null stack-top cell.
  void CallWithoutStack(Function function) {
    function(nullptr, string_size_, variables_, nullptr, &extra_);
  }

  int32_t string_size() const { return string_size_; }
  bool error_flag() const { return flags_.exec_error != 0; }
  void clear_error_flag() { flags_.exec_error = 0; }

private:
  int32_t string_size_;
  Node *top_ = nullptr;
  ExecutionFlags flags_{};
  ExtraParameters extra_{};
  NodeUnit variables_[1] = {};
};

using InstallerStack =
    BasicInstallerStack<StackNode, ExportFunction, WideString>;
using AnsiInstallerStack =
    BasicInstallerStack<AnsiStackNode, AnsiExportFunction, ByteString>;

} // namespace vornelix::plugin
