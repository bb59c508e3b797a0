#include "plugin/stay_loaded.h"

#include <cstddef>
#include <cstring>

namespace vornelix::plugin {
namespace {

void *g_module = nullptr;
bool g_registered = false;

constexpr size_t kApiVersionOffset = 7 * sizeof(int32_t);
constexpr size_t kRegisterEntryOffset = 3 * sizeof(void *);

// The installer's records are read byte-wise at their documented offsets:
// the frame's own view of them covers only the words it writes.
template <typename Value> Value ReadAt(const void *record, size_t offset) {
  Value value;
  std::memcpy(&value, static_cast<const unsigned char *>(record) + offset,
              sizeof value);
  return value;
}

} // namespace

void ArmStayLoaded(void *module) {
  g_module = module;
  g_registered = false;
}

void StayLoaded(const void *extra) {
  if (g_registered || g_module == nullptr || extra == nullptr) {
    return;
  }
  const void *flags = ReadAt<const void *>(extra, 0);
  if (flags == nullptr ||
      ReadAt<int32_t>(flags, kApiVersionOffset) < kFirstApiWithRegistration) {
    return;
  }
  auto entry = ReadAt<RegisterHandlerEntry>(extra, kRegisterEntryOffset);
  if (entry == nullptr) {
    return;
  }
  const int answer = entry(g_module, &OnInstallerMessage);
  g_registered = answer == 0 || answer == 1;
}

uintptr_t OnInstallerMessage(int /*message*/) {
  return 0;
}

} // namespace vornelix::plugin
