#include "plugin/ansi_exports.h"

namespace vornelix::plugin {

#define VORNELIX_DEFINE_ANSI_EXPORT(name, ...)                                 \
  template void VORNELIX_CDECL AnsiExport<&Body<AnsiFrame, work_of::name>>     \
  VORNELIX_EXPORT_PARAMETERS(char);
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_ANSI_EXPORT)
#undef VORNELIX_DEFINE_ANSI_EXPORT

} // namespace vornelix::plugin
