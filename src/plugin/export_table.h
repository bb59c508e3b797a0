// What a caller must know of each export, stated once: its name, what it
// pops (in order, the top of the stack first) and what it pushes. The
// command-line tool, the fuzzers, the benchmarks, the soak loader and the
// check of Vornelix.nsh read these facts; the exports' own bodies
// (plugin/export_bodies.h) are held to them by tests/plugin.
//
// Plain constants and nothing else, so that programs which must not link
// the library (the soak loader, the Windows benchmark loader) can read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornelix::plugin {

// The largest string size the frame accepts: the work buffer's byte count
// (twice the size) must fit a signed 32-bit value. A larger size, like one
// below 1, fails as a work buffer that cannot be had.
constexpr int32_t kMaxStringSize = 0x3FFFFFFF;

// How a value crosses the stack: a string as it stands, a number as the
// decimal text the frame reads and writes.
enum class ValueKind : uint8_t { kString, kNumber };

struct Parameter {
  ValueKind kind;
  const char *name; // as the documentation and Vornelix.nsh spell it
};

constexpr size_t kMaxPops = 3;

struct ExportFacts {
  const char *name;
  size_t pop_count;
  Parameter pops[kMaxPops]; // pops[0] is the top of the stack
  ValueKind pushes;

  constexpr size_t Count(ValueKind kind) const {
    size_t count = 0;
    for (size_t i = 0; i < pop_count; ++i) {
      count += pops[i].kind == kind ? 1 : 0;
    }
    return count;
  }
};

constexpr size_t kExportCount = 8;

inline constexpr ExportFacts kExportTable[kExportCount] = {
    {"GbkToUtf8", 1, {{ValueKind::kString, "text"}}, ValueKind::kString},
    {"Utf8ToGbk", 1, {{ValueKind::kString, "carrier"}}, ValueKind::kString},
    {"UrlEncode", 1, {{ValueKind::kString, "text"}}, ValueKind::kString},
    {"AES_ECB_128_Encrypt",
     2,
     {{ValueKind::kString, "text"}, {ValueKind::kString, "key"}},
     ValueKind::kString},
    {"AES_ECB_128_Decrypt",
     2,
     {{ValueKind::kString, "base64"}, {ValueKind::kString, "key"}},
     ValueKind::kString},
    {"FindCharPos",
     3,
     {{ValueKind::kString, "haystack"},
      {ValueKind::kString, "needle"},
      {ValueKind::kNumber, "start"}},
     ValueKind::kNumber},
    {"rFindCharPos",
     3,
     {{ValueKind::kString, "haystack"},
      {ValueKind::kString, "needle"},
      {ValueKind::kNumber, "start"}},
     ValueKind::kNumber},
    {"substr",
     3,
     {{ValueKind::kString, "text"},
      {ValueKind::kNumber, "start"},
      {ValueKind::kNumber, "length"}},
     ValueKind::kString},
};

// The facts of the export of that name (case-sensitive), or null.
inline const ExportFacts *FindExportFacts(const char *name) {
  for (const ExportFacts &facts : kExportTable) {
    if (std::strcmp(facts.name, name) == 0) {
      return &facts;
    }
  }
  return nullptr;
}

// The key of the two cipher exports is their second string: a tool asks
// for it apart from the text.
inline bool TakesKey(const ExportFacts &facts) {
  return facts.pop_count == 2 && std::strcmp(facts.pops[1].name, "key") == 0;
}

} // namespace vornelix::plugin
