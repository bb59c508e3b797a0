// The installer's side of one call on the host, for the per-call and the
// heap benchmarks: the arguments go onto an InstallerStack, the function is
// called as the installer calls it, and the result is popped.
#pragma once

#include <string>
#include <vector>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "plugin/exports.h"
#include "support/call_cases.h"

namespace vornelix::bench {

// Pushes the arguments so that the first ends on top.
inline void PushArguments(plugin::InstallerStack &stack,
                          const std::vector<WideString> &arguments) {
  for (size_t i = arguments.size(); i > 0; --i) {
    stack.Push(arguments[i - 1]);
  }
}

inline std::vector<WideString>
ToWide(const std::vector<std::u16string> &texts) {
  std::vector<WideString> wide;
  for (const std::u16string &text : texts) {
    wide.emplace_back(text.data(), text.size());
  }
  return wide;
}

inline std::u16string CallOnHost(const std::string &export_name,
                                 const std::vector<std::u16string> &arguments,
                                 int32_t string_size) {
  plugin::InstallerStack stack(string_size);
  PushArguments(stack, ToWide(arguments));
  stack.Call(plugin::FindExport(export_name.c_str()));
  const WideString result = stack.Pop();
  return std::u16string(result.data(), result.size());
}

// The frame alone, with an export's signature: it pops as the export of the
// current case pops (its row of the export table) and pushes the first
// string it popped (or a number), so that a call of it costs what every
// call costs before and after its work.
inline const plugin::ExportFacts *g_frame_pops = &plugin::kExportTable[0];

inline void FrameAlone VORNELIX_EXPORT_PARAMETERS(char16_t) {
  plugin::CallFrame frame(string_size, stack_top, extra);
  if (!frame.ok()) {
    return;
  }
  WideString first;
  int32_t number = 0;
  for (size_t i = 0; i < g_frame_pops->pop_count; ++i) {
    if (g_frame_pops->pops[i].kind == plugin::ValueKind::kNumber) {
      number += frame.PopNumber();
    } else if (i == 0) {
      first = frame.PopNative();
    } else {
      WideString other = frame.PopNative();
    }
  }
  if (g_frame_pops->pushes == plugin::ValueKind::kNumber) {
    frame.PushNumber(number);
  } else {
    frame.PushNative(first);
  }
}

inline void SetFramePops(const CallCase &c) {
  g_frame_pops = &c.Facts();
}

} // namespace vornelix::bench
