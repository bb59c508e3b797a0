// The functions an installer script calls by name, one for each row
// of plugin/export_list.h, each a CallFrame and the row's body
// (plugin/export_bodies.h): it pops its arguments top first and pushes
// exactly one result.
#pragma once

#include <cstdint>

#include "plugin/export_list.h"
#include "plugin/frame.h"

#if defined(_WIN32)
#define VORNELIX_EXPORT extern "C" __declspec(dllexport)
#else
#define VORNELIX_EXPORT extern "C"
#endif

#define VORNELIX_DECLARE_EXPORT(name, ...)                                     \
  VORNELIX_EXPORT void VORNELIX_CDECL name VORNELIX_EXPORT_PARAMETERS(char16_t);
VORNELIX_EXPORT_LIST(VORNELIX_DECLARE_EXPORT)
#undef VORNELIX_DECLARE_EXPORT

namespace vornelix::plugin {

using ExportFunction = ExportOf<char16_t>;

} // namespace vornelix::plugin
