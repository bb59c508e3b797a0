#include "plugin/ansi_exports.h"

namespace vornelix::plugin {

// A template's name cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VORNELIX_DEFINE_ANSI_EXPORT(name, body, pops, pushes)                  \
  template void VORNELIX_ANSI_CDECL AnsiExport<&body<AnsiFrame>>               \
      VORNELIX_ANSI_EXPORT_SIGNATURE;
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_ANSI_EXPORT)
// NOLINTEND(bugprone-macro-parentheses)
#undef VORNELIX_DEFINE_ANSI_EXPORT

} // namespace vornelix::plugin
