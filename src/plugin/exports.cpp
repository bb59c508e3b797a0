#include "plugin/exports.h"

#include "plugin/export_bodies.h"

#define VORNELIX_DEFINE_EXPORT(name, ...)                                      \
  VORNELIX_EXPORT void VORNELIX_CDECL name VORNELIX_EXPORT_PARAMETERS(         \
      char16_t) {                                                              \
    using vornelix::plugin::CallFrame;                                         \
    namespace plugin = vornelix::plugin;                                       \
    plugin::RunExport<CallFrame,                                               \
                      &plugin::Body<CallFrame, plugin::work_of::name>>(        \
        string_size, stack_top, extra);                                        \
  }
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_EXPORT)
#undef VORNELIX_DEFINE_EXPORT
