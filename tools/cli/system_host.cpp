// Linux: the C library already speaks UTF-8 bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "system.h"

namespace vornelix::cli {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

// Writes everything, whatever the pieces the kernel takes; errno tells why
// it stopped.
bool WriteAll(int fd, const std::string &bytes) {
  const char *data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t wrote = ::write(fd, data, left);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += wrote;
    left -= static_cast<size_t>(wrote);
  }
  return true;
}

// A device, a FIFO or a terminal: opened as it is (no O_CREAT, no O_TRUNC)
// and never removed, whatever happens.
std::string WriteDirectly(const std::string &path, const std::string &bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return Reason(errno);
  }
  const bool written = WriteAll(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 && written) {
    return Reason(errno);
  }
  return written ? std::string() : Reason(error);
}

// The new file beside `path`, renamed over it when complete. `existing`
// is the file it replaces (its mode and owner are kept), or null.
std::string ReplaceRegular(const std::string &path, const std::string &bytes,
                           const struct stat *existing) {
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base =
      slash == std::string::npos ? path : path.substr(slash + 1);
  // Named after the file it becomes, so that one left by a killed run says
  // whose it was; cut so that the name stays within NAME_MAX.
  std::string temporary =
      folder + "." + base.substr(0, 128) + ".vornelix-XXXXXX";
  // mkstemp creates the name exclusively and follows no link.
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    return Reason(errno);
  }
  mode_t mode;
  if (existing != nullptr) {
    mode = existing->st_mode & 07777;
    // Root replacing another user's file keeps it theirs; for anyone else
    // this changes nothing or fails harmlessly.
    (void)::fchown(fd, existing->st_uid, existing->st_gid);
  } else {
    const mode_t mask = ::umask(0);
    (void)::umask(mask);
    mode = 0666 & ~mask;
  }
  bool done = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) &&
              // On the disk before the name moves, so that a crash leaves the
              // old file or the new one, never an empty one.
              ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    (void)::unlink(temporary.c_str());
    return Reason(error);
  }
  return std::string();
}

} // namespace

void StartUp(int * /*argc*/, char *** /*argv*/) {
  // A closed pipe or a file-size limit is then a failed write that the tool
  // reports, and cleans up after, instead of a silent death halfway.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

std::FILE *OpenFile(const std::string &path, const char *mode) {
  return std::fopen(path.c_str(), mode);
}

bool IsDirectory(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string WriteOutputFile(const std::string &path, const std::string &bytes) {
  struct stat name {};
  if (::lstat(path.c_str(), &name) != 0) {
    if (errno != ENOENT) {
      return Reason(errno);
    }
    return ReplaceRegular(path, bytes, nullptr);
  }
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    if (errno == ENOENT) {
      // Creating the file the link names would follow a name the tool did
      // not make to a place it does not know.
      return "it is a symbolic link to a file that does not exist";
    }
    return Reason(errno);
  }
  if (S_ISDIR(target.st_mode)) {
    return Reason(EISDIR);
  }
  if (!S_ISREG(target.st_mode)) {
    return WriteDirectly(path, bytes);
  }
  // Renaming over a file needs only the folder's permission; a file its
  // owner made read-only stays unwritten, as an open for writing would.
  if (::access(path.c_str(), W_OK) != 0) {
    return Reason(errno);
  }
  if (!S_ISLNK(name.st_mode)) {
    return ReplaceRegular(path, bytes, &target);
  }
  char *const real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    return Reason(errno);
  }
  const std::string resolved = real;
  std::free(real);
  return ReplaceRegular(resolved, bytes, &target);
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

} // namespace vornelix::cli
