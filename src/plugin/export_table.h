// Every fact of each export but its work, as constants: the rows of the
// one list of the exports (plugin/export_list.h). The exports' bodies
// (plugin/export_bodies.h) are made from them; the command-line tool, the
// tests, the fuzzers, the benchmarks, the soak loader and the check of
// Vornelix.nsh read them.
//
// Plain constants and nothing else, so that programs which must not link
// the library (the soak loader, the Windows benchmark loader) can read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/export_list.h"

namespace vornelix::plugin {

// The largest string size the frame accepts: the work buffer's byte count
// (twice the size) must fit a signed 32-bit value. A larger size, like one
// below 1, fails as a work buffer that cannot be had.
constexpr int32_t kMaxStringSize = 0x3FFFFFFF;

// How a value crosses the stack: a string as it stands, a number as the
// decimal text the frame reads and writes. A key is a string that is a
// secret: callers that take arguments from users ask for it apart from the
// text (the command-line tool never from its command line), and the body
// keeps what it pops from then on secret (plugin/export_bodies.h).
enum class ValueKind : uint8_t { kString, kNumber, kKey };

// What an export's work takes and gives its strings as: code page 936
// bytes, the frame's own strings (so that an ANSI frame's searches count
// its bytes), or the frame's own in and code page 936 bytes out (so that
// every character of the text counts).
enum class Units : uint8_t { kGbkBytes, kFrameUnits, kFrameUnitsToGbk };

struct Parameter {
  ValueKind kind;
  const char *name; // as the documentation and Vornelix.nsh spell it
};

constexpr size_t kMaxPops = 3;

struct ExportFacts {
  const char *name;
  const char *command; // the command-line tool's command, "" for none
  size_t pop_count;
  Parameter pops[kMaxPops]; // pops[0] is the top of the stack
  Units units;
  ValueKind pushes;

  constexpr size_t Count(ValueKind kind) const {
    size_t count = 0;
    for (size_t i = 0; i < pop_count; ++i) {
      count += pops[i].kind == kind ? 1 : 0;
    }
    return count;
  }
};

// One row of the table from a row of the list.
template <size_t N>
constexpr ExportFacts MakeFacts(const char *name, Units units,
                                const Parameter (&pops)[N], ValueKind pushes,
                                const char *command) {
  static_assert(N <= kMaxPops, "an export pops more than kMaxPops values");
  ExportFacts facts{name, command, N, {}, units, pushes};
  for (size_t i = 0; i < N; ++i) {
    facts.pops[i] = pops[i];
  }
  return facts;
}

#define VORNELIX_FACTS_ROW(name, units, work, pops, pushes, command)           \
  MakeFacts(#name, units, {VORNELIX_UNPARENTHESISE pops}, pushes, command),
inline constexpr ExportFacts kExportTable[] = {
    VORNELIX_EXPORT_LIST(VORNELIX_FACTS_ROW)};
#undef VORNELIX_FACTS_ROW

constexpr size_t kExportCount = sizeof kExportTable / sizeof kExportTable[0];

// Whether two NUL-terminated texts are the same, as a constant expression.
constexpr bool SameText(const char *a, const char *b) {
  size_t i = 0;
  while (a[i] != '\0' && a[i] == b[i]) {
    ++i;
  }
  return a[i] == b[i];
}

// The facts of the export of that name (case-sensitive), or null; a
// constant expression for a constant name.
constexpr const ExportFacts *FindExportFacts(const char *name) {
  for (const ExportFacts &facts : kExportTable) {
    if (SameText(facts.name, name)) {
      return &facts;
    }
  }
  return nullptr;
}

} // namespace vornelix::plugin
