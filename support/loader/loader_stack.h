// The installer's stack for programs that load the real plug-in (the soak,
// the reload test, the loader benchmark): nodes from GlobalAlloc, sized
// for the string size and filled with lstrcpyn as the installer fills
// them, and the records an export writes to. Knows the plug-in only
// through the layout in loader/installer_abi.h. Windows only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader/installer_abi.h"

namespace vornelix::installer {

inline void CopyBounded(wchar_t *to, const wchar_t *from, int bound) {
  lstrcpynW(to, from, bound);
}
inline void CopyBounded(char *to, const char *from, int bound) {
  lstrcpynA(to, from, bound);
}

// Char is wchar_t for a Unicode installer, char for an ANSI one.
template <typename Char> class Stack {
public:
  using Node = NodeOf<Char>;
  using Text = std::basic_string<Char>;

  // Nodes are sized for `string_size` units, as the installer sizes them.
  explicit Stack(int string_size)
      : string_size_(string_size),
        variables_(static_cast<size_t>(string_size) * kVariables) {
    extra_.exec_flags = &flags_;
  }
  ~Stack() {
    while (top_ != nullptr) {
      Node *next = top_->next;
      GlobalFree(top_);
      top_ = next;
    }
  }
  Stack(const Stack &) = delete;
  Stack &operator=(const Stack &) = delete;

  // Pushes `text` cut to string size - 1 units; a node that cannot be had
  // ends the program, since nothing it measures would mean anything.
  void Push(const Char *text) {
    auto *node = static_cast<Node *>(
        GlobalAlloc(GPTR, sizeof(Node *) + static_cast<size_t>(string_size_) *
                                               sizeof(Char)));
    if (node == nullptr) {
      std::fprintf(stderr, "GlobalAlloc failed\n");
      std::exit(2);
    }
    CopyBounded(node->text, text, string_size_);
    node->next = top_;
    top_ = node;
  }
  void Push(const Text &text) { Push(text.c_str()); }
  // Pushes the arguments so that the first ends on top.
  void PushAll(const std::vector<Text> &arguments) {
    for (size_t i = arguments.size(); i > 0; --i) {
      Push(arguments[i - 1]);
    }
  }

  // Pops the top string ("" when empty), freeing its node.
  Text Pop() {
    if (top_ == nullptr) {
      return Text();
    }
    Node *node = top_;
    top_ = node->next;
    Text text(node->text);
    GlobalFree(node);
    return text;
  }

  int Depth() const {
    int depth = 0;
    for (const Node *node = top_; node != nullptr; node = node->next) {
      ++depth;
    }
    return depth;
  }
  Node *Top() const { return top_; }
  Node **Cell() { return &top_; }
  int string_size() const { return string_size_; }

  // Calls `function` as the installer does, with this stack's cell and
  // records (a host without registration unless the records say so).
  void Call(ExportOf<Char> function) {
    function(nullptr, string_size_, variables_.data(), &top_, &extra_);
  }
  ExecutionFlags &flags() { return flags_; }
  ExtraParameters &extra() { return extra_; }
  bool error_flag() const { return flags_.exec_error != 0; }

private:
  // The installer's variables, which no export of ours reads.
  static constexpr size_t kVariables = 32;

  int string_size_;
  Node *top_ = nullptr;
  ExecutionFlags flags_{};
  ExtraParameters extra_{};
  std::vector<Char> variables_;
};

} // namespace vornelix::installer
