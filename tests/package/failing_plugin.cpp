// A stand-in Vornelix.dll whose every export fails as the real one does
// when it cannot get its working memory: it raises the installer's error
// flag and pops and pushes nothing. Lets the package test drive the
// header's error branch, which the real plug-in takes only under memory
// pressure.
#include <cstdint>

#include "../../src/plugin/export_list.h"
#include "../../support/loader/installer_abi.h"

namespace {

using vornelix::installer::ExtraParameters;
using vornelix::installer::Node;

void Fail(ExtraParameters *extra) {
  if (extra != nullptr && extra->exec_flags != nullptr) {
    extra->exec_flags->exec_error = 1;
  }
}

} // namespace

// One for each export of the list, under its plain name.
#define VORNELIX_FAILING_EXPORT(name, ...)                                     \
  extern "C" __declspec(dllexport) void __cdecl name(                          \
      void *, int, wchar_t *, Node **, ExtraParameters *extra) {               \
    Fail(extra);                                                               \
  }
VORNELIX_EXPORT_LIST(VORNELIX_FAILING_EXPORT)
#undef VORNELIX_FAILING_EXPORT
