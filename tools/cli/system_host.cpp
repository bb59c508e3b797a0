// Linux: the C library already speaks UTF-8 bytes.
#include <sys/stat.h>

#include <cstdlib>

#include "system.h"

namespace vornelix::cli {

void StartUp(int * /*argc*/, char *** /*argv*/) {}

std::FILE *OpenFile(const std::string &path, const char *mode) {
  return std::fopen(path.c_str(), mode);
}

bool IsDirectory(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void RemoveFile(const std::string &path) {
  (void)std::remove(path.c_str());
}

bool GetEnvironment(const char *name, std::string *value) {
  const char *found = std::getenv(name);
  if (found == nullptr) {
    return false;
  }
  *value = found;
  return true;
}

bool WriteStream(std::FILE *stream, const std::string &bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

} // namespace vornelix::cli
