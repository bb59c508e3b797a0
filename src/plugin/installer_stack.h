// The installer's side of the call, for everything that calls the exports
// without a real installer: tests, fuzzers, the command-line tool and the
// loaders. It owns a string stack laid out as the installer lays it out,
// with nodes from the same allocator, and the records the frame writes to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "plugin/exports.h"
#include "plugin/frame.h"

namespace vornelix::plugin {

class InstallerStack {
public:
  // Nodes are sized for `string_size` units, as the installer sizes them.
  explicit InstallerStack(int32_t string_size = 1024);
  ~InstallerStack();
  InstallerStack(const InstallerStack &) = delete;
  InstallerStack &operator=(const InstallerStack &) = delete;

  // Pushes a copy of `text`, cut to the string size - 1 like the installer.
  // False when the node cannot be allocated.
  bool Push(const WideString &text);
  bool Push(const char16_t *text) {
    return Push(WideString::FromTerminated(text));
  }
  // Pops the top string ("" when empty), freeing its node.
  WideString Pop();
  size_t Depth() const;
  StackNode *Top() const { return top_; }

  // Calls `function` as the installer does, with this stack's cell.
  void Call(ExportFunction function) { Call(function, string_size_); }
  // The same with another string size than the nodes were made for, as a
  // differently built installer would pass.
  void Call(ExportFunction function, int32_t string_size);
  // Calls with a null stack-top cell.
  void CallWithoutStack(ExportFunction function);

  int32_t string_size() const { return string_size_; }
  bool error_flag() const { return flags_.exec_error != 0; }
  void clear_error_flag() { flags_.exec_error = 0; }

private:
  int32_t string_size_;
  StackNode *top_ = nullptr;
  ExecutionFlags flags_{};
  ExtraParameters extra_{};
  char16_t variables_[1] = {};
};

} // namespace vornelix::plugin
