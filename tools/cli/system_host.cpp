// Linux: the C library already speaks UTF-8 bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "system.h"

namespace vornelix::cli {

void StartUp(int * /*argc*/, char *** /*argv*/) {
  // A closed pipe or a file-size limit is then a failed write that the tool
  // reports, and cleans up after, instead of a silent death halfway.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

void AdviseLargePages(void *block, size_t bytes) {
  constexpr uintptr_t kLarge = uintptr_t{1} << 21;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = (start + bytes) & ~(kLarge - 1);
  if (end > first) {
    (void)madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
  }
}

std::FILE *OpenFile(const std::string &path, const char *mode) {
  return std::fopen(path.c_str(), mode);
}

bool IsDirectory(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IdentifyFile(const std::string &path, FileIdentity *identity) {
  struct stat status {};
  const int result = path.empty() || path == "-"
                         ? ::fstat(STDIN_FILENO, &status)
                         : ::stat(path.c_str(), &status);
  if (result != 0) {
    return false;
  }
  identity->volume = static_cast<uint64_t>(status.st_dev);
  identity->index = static_cast<uint64_t>(status.st_ino);
  return true;
}

bool NamesStandardInput(const std::string &path) {
  return path == "/dev/stdin" || path == "/dev/fd/0" ||
         path == "/proc/self/fd/0";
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

std::string LastWriteFailure() {
  return std::strerror(errno != 0 ? errno : EIO);
}

} // namespace vornelix::cli
