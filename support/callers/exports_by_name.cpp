#include "callers/exports_by_name.h"

#include <cstring>

namespace vornelix::plugin {
namespace {

template <typename Function, size_t N>
Function Find(const EntryOf<Function> (&entries)[N], const char *name) {
  for (const EntryOf<Function> &entry : entries) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.function;
    }
  }
  return nullptr;
}

} // namespace

#define VORNELIX_UNICODE_ROW(name, ...)                                        \
  {#name, &::name, FindExportFacts(#name)},
const ExportEntry kExports[kExportCount] = {
    VORNELIX_EXPORT_LIST(VORNELIX_UNICODE_ROW)};
#undef VORNELIX_UNICODE_ROW

#define VORNELIX_ANSI_ROW(name, ...)                                           \
  {#name, &AnsiExport<&Body<AnsiFrame, work_of::name>>, FindExportFacts(#name)},
const AnsiExportEntry kAnsiExports[kAnsiExportCount] = {
    VORNELIX_EXPORT_LIST(VORNELIX_ANSI_ROW)};
#undef VORNELIX_ANSI_ROW

ExportFunction FindExport(const char *name) {
  return Find(kExports, name);
}

AnsiExportFunction FindAnsiExport(const char *name) {
  return Find(kAnsiExports, name);
}

} // namespace vornelix::plugin
