// The eight functions an installer script calls by name, one for each row
// of plugin/export_list.h. Each takes the installer's five arguments
// (parent window, string size, variables, stack-top cell, extra
// parameters), pops its arguments top first, and pushes exactly one
// result; plugin/export_table.h says what each pops and pushes,
// plugin/export_bodies.h what it does between.
//
// The C calling convention is the installer's: the caller pops the five.
#pragma once

#include <cstdint>

#include "plugin/export_list.h"
#include "plugin/frame.h"

#if defined(_WIN32)
#define VORNELIX_EXPORT extern "C" __declspec(dllexport)
#define VORNELIX_CDECL __cdecl
#else
#define VORNELIX_EXPORT extern "C"
#define VORNELIX_CDECL
#endif

#define VORNELIX_EXPORT_SIGNATURE                                              \
  (void * /*parent*/, int32_t string_size, char16_t * /*variables*/,           \
   vornelix::plugin::StackNode **stack_top,                                    \
   vornelix::plugin::ExtraParameters *extra)

#define VORNELIX_DECLARE_EXPORT(name, body, pops, pushes)                      \
  VORNELIX_EXPORT void VORNELIX_CDECL name VORNELIX_EXPORT_SIGNATURE;
VORNELIX_EXPORT_LIST(VORNELIX_DECLARE_EXPORT)
#undef VORNELIX_DECLARE_EXPORT

namespace vornelix::plugin {

using ExportFunction = void(VORNELIX_CDECL *) VORNELIX_EXPORT_SIGNATURE;

} // namespace vornelix::plugin
