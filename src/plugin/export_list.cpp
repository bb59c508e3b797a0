// The list of the exports for everything that calls them by name: the
// tool, the tests, the fuzzers, the benchmarks. Apart from exports.cpp so
// that the DLL, which is called by name through its export directory, does
// not carry it.
#include <cstring>

#include "plugin/export_bodies.h"
#include "plugin/exports.h"

namespace vornelix::plugin {

namespace {

constexpr bool SameName(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr bool BodiesInTableOrder() {
  for (size_t i = 0; i < kExportCount; ++i) {
    if (!SameName(kExportBodies<CallFrame>[i].name, kExportTable[i].name)) {
      return false;
    }
  }
  return true;
}
static_assert(BodiesInTableOrder(), "kExportBodies out of kExportTable order");

} // namespace

// The functions by hand, the rest from the table; tests/plugin proves that
// each function runs the body of its row.
const ExportEntry kExports[kExportCount] = {
    {kExportTable[0].name, &::GbkToUtf8, &kExportTable[0]},
    {kExportTable[1].name, &::Utf8ToGbk, &kExportTable[1]},
    {kExportTable[2].name, &::UrlEncode, &kExportTable[2]},
    {kExportTable[3].name, &::AES_ECB_128_Encrypt, &kExportTable[3]},
    {kExportTable[4].name, &::AES_ECB_128_Decrypt, &kExportTable[4]},
    {kExportTable[5].name, &::FindCharPos, &kExportTable[5]},
    {kExportTable[6].name, &::rFindCharPos, &kExportTable[6]},
    {kExportTable[7].name, &::substr, &kExportTable[7]},
};

ExportFunction FindExport(const char *name) {
  for (const ExportEntry &entry : kExports) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.function;
    }
  }
  return nullptr;
}

} // namespace vornelix::plugin
