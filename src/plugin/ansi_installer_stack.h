// The ANSI installer's side of a call, for tests and tools: a stack of byte
// strings laid out as an installer built without Unicode lays it out, with
// nodes from the same allocator, and the records the frame writes to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "plugin/ansi_exports.h"
#include "plugin/ansi_frame.h"

namespace vornelix::plugin {

class AnsiInstallerStack {
public:
  // Nodes are sized for `string_size` bytes, as the installer sizes them.
  explicit AnsiInstallerStack(int32_t string_size = 1024);
  ~AnsiInstallerStack();
  AnsiInstallerStack(const AnsiInstallerStack &) = delete;
  AnsiInstallerStack &operator=(const AnsiInstallerStack &) = delete;

  // Pushes a copy of `bytes` cut to string size - 1 bytes with no regard to
  // characters, as the installer's own copy does. False when the node
  // cannot be allocated.
  bool Push(const ByteString &bytes);
  // Pops the top string ("" when empty), freeing its node.
  ByteString Pop();
  size_t Depth() const;
  AnsiStackNode *Top() const { return top_; }

  void Call(AnsiExportFunction function) { Call(function, string_size_); }
  // The same with another string size than the nodes were made for.
  void Call(AnsiExportFunction function, int32_t string_size);
  void CallWithoutStack(AnsiExportFunction function);

  bool error_flag() const { return flags_.exec_error != 0; }

private:
  int32_t string_size_;
  AnsiStackNode *top_ = nullptr;
  ExecutionFlags flags_{};
  ExtraParameters extra_{};
  char variables_[1] = {};
};

} // namespace vornelix::plugin
