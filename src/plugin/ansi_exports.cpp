#include "plugin/ansi_exports.h"

#include <cstring>

#include "plugin/export_bodies.h"

namespace vornelix::plugin {
namespace {

// One export: the frame, and the shared body only when it got its buffer.
template <void (*Body)(AnsiFrame &)>
void VORNELIX_ANSI_CDECL Run VORNELIX_ANSI_EXPORT_SIGNATURE {
  AnsiFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Body(frame);
  }
}

} // namespace

const AnsiExportEntry kAnsiExports[kAnsiExportCount] = {
    {kExportTable[0].name, &Run<RunGbkToUtf8<AnsiFrame>>},
    {kExportTable[1].name, &Run<RunUtf8ToGbk<AnsiFrame>>},
    {kExportTable[2].name, &Run<RunUrlEncode<AnsiFrame>>},
    {kExportTable[3].name, &Run<RunAesEcb128Encrypt<AnsiFrame>>},
    {kExportTable[4].name, &Run<RunAesEcb128Decrypt<AnsiFrame>>},
    {kExportTable[5].name, &Run<RunFindCharPos<AnsiFrame>>},
    {kExportTable[6].name, &Run<RunRFindCharPos<AnsiFrame>>},
    {kExportTable[7].name, &Run<RunSubstr<AnsiFrame>>},
};

AnsiExportFunction FindAnsiExport(const char *name) {
  for (const AnsiExportEntry &entry : kAnsiExports) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.function;
    }
  }
  return nullptr;
}

} // namespace vornelix::plugin
