#include "plugin/exports.h"

#include "plugin/export_bodies.h"

#define VORNELIX_DEFINE_EXPORT(name, body, pops, pushes)                       \
  VORNELIX_EXPORT void VORNELIX_CDECL name VORNELIX_EXPORT_SIGNATURE {         \
    using vornelix::plugin::CallFrame;                                         \
    vornelix::plugin::RunExport<CallFrame, vornelix::plugin::body<CallFrame>>( \
        string_size, stack_top, extra);                                        \
  }
VORNELIX_EXPORT_LIST(VORNELIX_DEFINE_EXPORT)
#undef VORNELIX_DEFINE_EXPORT
