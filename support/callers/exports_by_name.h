// Every export by name, for the programs that call the exports in-process:
// the command-line tool, the tests, the fuzzers and the benchmarks. Made
// from the one list of the exports (plugin/export_list.h); neither DLL
// carries it, since the installer finds their exports by name itself.
#pragma once

#include <cstddef>

#include "plugin/ansi_exports.h"
#include "plugin/export_table.h"
#include "plugin/exports.h"

namespace vornelix::plugin {

template <typename Function> struct EntryOf {
  const char *name;
  Function function;
  const ExportFacts *facts; // its row of kExportTable
};

// The Unicode exports, in the order of kExportTable.
using ExportEntry = EntryOf<ExportFunction>;
extern const ExportEntry kExports[kExportCount];

// The ANSI plug-in's exports, under the same names and in the same order.
using AnsiExportEntry = EntryOf<AnsiExportFunction>;
constexpr size_t kAnsiExportCount = kExportCount;
extern const AnsiExportEntry kAnsiExports[kAnsiExportCount];

// Looks an export up by name (case-sensitive); null if there is none.
ExportFunction FindExport(const char *name);
AnsiExportFunction FindAnsiExport(const char *name);

} // namespace vornelix::plugin
