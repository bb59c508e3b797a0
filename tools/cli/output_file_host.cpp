// Linux: where -o's name leads, and how the result gets there.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "system.h"

namespace vornelix::cli {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

std::string CannotWrite(const std::string &path, const std::string &reason) {
  return "cannot write " + path + ": " + reason;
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

// What a name reaches once every symbolic link on its way is followed.
struct Reached {
  std::string path; // absolute, no link left in it
  bool exists = false;
  struct stat status {};
  bool through_link = false; // the last name was a link
  bool any_link = false;
  int descriptor = -1; // the name is this process's own descriptor N
  std::string refusal; // why the name is not followed, else ""
};

std::string Parent(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string Join(const std::string &folder, const std::string &name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

void Split(const std::string &path, std::deque<std::string> *front) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    end = end == std::string::npos ? path.size() : end;
    if (end > start) {
      parts.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  front->insert(front->begin(), parts.begin(), parts.end());
}

bool IsNumber(const std::string &text) {
  if (text.empty() || text.size() > 9) {
    return false;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// Whether `folder` (resolved) lists this process's descriptors:
// /proc/PID/fd or /proc/PID/task/TID/fd.
bool IsOwnDescriptorFolder(const std::string &folder) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  if (folder.compare(0, own.size(), own) != 0) {
    return false;
  }
  const std::string rest = folder.substr(own.size());
  if (rest == "fd") {
    return true;
  }
  const std::string task = "task/";
  return rest.compare(0, task.size(), task) == 0 &&
         rest.size() > task.size() + 3 &&
         rest.compare(rest.size() - 3, 3, "/fd") == 0 &&
         IsNumber(rest.substr(task.size(), rest.size() - task.size() - 3));
}

// The kernel's protected_symlinks rule, applied whatever its setting: a
// link in a sticky world-writable folder is followed only by its owner or
// the folder's.
bool LinkIsForeign(const struct stat &link, const std::string &folder) {
  struct stat place {};
  return ::stat(folder.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) &&
         (place.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
         link.st_uid != place.st_uid;
}

// Follows `path` one name at a time, as the kernel would, so that each link
// on the way can be judged and a descriptor's own name recognised before
// the kernel turns it into the file behind it. Returns "" or why the name
// leads nowhere (errno's words).
std::string Follow(const std::string &path, Reached *out) {
  std::string folder;
  if (path.empty()) {
    return Reason(ENOENT);
  }
  if (path[0] == '/') {
    folder = "/";
  } else {
    char *const here = ::getcwd(nullptr, 0);
    if (here == nullptr) {
      return Reason(errno);
    }
    folder = here;
    std::free(here);
  }
  std::deque<std::string> names;
  Split(path, &names);
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    const bool last = names.empty();
    if (name == ".") {
      continue;
    }
    if (name == "..") {
      folder = Parent(folder);
      continue;
    }
    if (last && IsOwnDescriptorFolder(folder) && IsNumber(name)) {
      out->descriptor = std::atoi(name.c_str());
      out->path = Join(folder, name);
      return "";
    }
    const std::string here = Join(folder, name);
    struct stat status {};
    if (::lstat(here.c_str(), &status) != 0) {
      if (errno == ENOENT && last) {
        out->path = here;
        return "";
      }
      return Reason(errno);
    }
    if (!S_ISLNK(status.st_mode)) {
      folder = here;
      if (last) {
        out->path = here;
        out->exists = true;
        out->status = status;
      }
      continue;
    }
    if (++links > 40) {
      return Reason(ELOOP);
    }
    out->any_link = true;
    out->through_link = last;
    if (LinkIsForeign(status, folder)) {
      out->refusal = "it leads through the symbolic link " + here +
                     ", owned by neither you nor the owner of its folder, a "
                     "sticky folder that anyone may write; such a link is not "
                     "followed (the kernel's protected_symlinks rule)";
      return "";
    }
    if (IsOwnDescriptorFolder(folder)) {
      // A descriptor's link to a folder: only the kernel knows where.
      char *const real = ::realpath(here.c_str(), nullptr);
      if (real == nullptr) {
        return Reason(errno);
      }
      folder = real;
      std::free(real);
      continue;
    }
    std::string target(static_cast<size_t>(status.st_size) + 4096, '\0');
    const ssize_t size = ::readlink(here.c_str(), &target[0], target.size());
    if (size < 0) {
      return Reason(errno);
    }
    target.resize(static_cast<size_t>(size));
    if (!target.empty() && target[0] == '/') {
      folder = "/";
    }
    Split(target, &names);
  }
  // The last name was a folder, "." or "..", or a link to "/".
  out->path = folder;
  out->exists = ::stat(folder.c_str(), &out->status) == 0;
  return "";
}

// Whether descriptor `fd` is open for writing on the file `status`
// describes.
bool WritesTo(int fd, const struct stat &status) {
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat open {};
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY &&
         ::fstat(fd, &open) == 0 && open.st_dev == status.st_dev &&
         open.st_ino == status.st_ino;
}

// The lowest descriptor open for writing on the file `status` describes,
// or -1. The process's list of descriptors when /proc has it, else every
// number up to the limit (at most 65536 of them).
int WritableDescriptorOf(const struct stat &status) {
  int found = -1;
  if (DIR *const list = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(list);
    while (const struct dirent *entry = ::readdir(list)) {
      const std::string name = entry->d_name;
      const int fd = IsNumber(name) ? std::atoi(name.c_str()) : -1;
      if (fd >= 0 && fd != own && (found < 0 || fd < found) &&
          WritesTo(fd, status)) {
        found = fd;
      }
    }
    (void)::closedir(list);
    return found;
  }
  int highest = 1024;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY) {
    highest = static_cast<int>(limit.rlim_cur < 65536 ? limit.rlim_cur : 65536);
  }
  for (int fd = 0; fd < highest; ++fd) {
    if (WritesTo(fd, status)) {
      return fd;
    }
  }
  return -1;
}

// Through a descriptor the process already holds: at its offset, in its
// mode (an appending one appends), nothing replaced.
std::string WriteThrough(int fd, const std::string &path,
                         const std::string &bytes) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    return CannotWrite(path,
                       "it is this process's descriptor " + std::to_string(fd) +
                           ", which is " +
                           (flags < 0 ? "not open" : "open for reading only"));
  }
  (void)std::fflush(nullptr);
  return WriteAll(fd, bytes) ? std::string() : CannotWrite(path, Reason(errno));
}

// A device, a FIFO or a terminal: opened as it is (no O_CREAT, no O_TRUNC)
// and never removed, whatever happens.
std::string WriteDirectly(const std::string &target, const std::string &path,
                          const std::string &bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return CannotWrite(path, Reason(errno));
  }
  const bool written = WriteAll(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 && written) {
    return CannotWrite(path, Reason(errno));
  }
  return written ? std::string() : CannotWrite(path, Reason(error));
}

// The new file beside `target`, renamed over it when complete. `existing`
// is the file it replaces (its mode and owner are kept), or null. `shown`:
// the folder as messages name it.
std::string ReplaceRegular(const std::string &target, const std::string &path,
                           const std::string &shown, const std::string &bytes,
                           const struct stat *existing) {
  const std::string folder = Parent(target);
  const std::string base = target.substr(target.rfind('/') + 1);
  // Named after the file it becomes, so that one left by a killed run says
  // whose it was; cut so that the name stays within NAME_MAX.
  std::string temporary =
      Join(folder, "." + base.substr(0, 128) + ".vornelix-XXXXXX");
  // mkstemp creates the name exclusively and follows no link.
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    return "cannot create a file in " + shown + ": " + Reason(errno) +
           " (-o writes the result to a new file in the folder of " + path +
           ", then renames it over " + path + ")";
  }
  mode_t mode;
  if (existing != nullptr) {
    // A new content never inherits the old one's privileges.
    mode = existing->st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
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
  if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    (void)::unlink(temporary.c_str());
    return CannotWrite(path, Reason(error));
  }
  return std::string();
}

// The folder of `path` in the user's own words.
std::string FolderAsNamed(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string WriteOutputFile(const std::string &path, const std::string &bytes) {
  Reached reached;
  const std::string reason = Follow(path, &reached);
  if (!reason.empty()) {
    return CannotWrite(path, reason);
  }
  if (!reached.refusal.empty()) {
    return CannotWrite(path, reached.refusal);
  }
  if (reached.descriptor >= 0) {
    return WriteThrough(reached.descriptor, path, bytes);
  }
  // The folder a new file goes into, as the user named it when no link
  // moved it elsewhere.
  const std::string shown =
      reached.any_link ? Parent(reached.path) : FolderAsNamed(path);
  if (!reached.exists) {
    if (reached.through_link) {
      // Creating the file the link names would follow a name the tool did
      // not make to a place it does not know.
      return CannotWrite(path,
                         "it is a symbolic link to a file that does not exist");
    }
    return ReplaceRegular(reached.path, path, shown, bytes, nullptr);
  }
  const struct stat &target = reached.status;
  if (S_ISDIR(target.st_mode)) {
    return CannotWrite(path, Reason(EISDIR));
  }
  const int held = WritableDescriptorOf(target);
  if (held >= 0) {
    return WriteThrough(held, path, bytes);
  }
  if (!S_ISREG(target.st_mode)) {
    return WriteDirectly(reached.path, path, bytes);
  }
  // Renaming over a file needs only the folder's permission; a file its
  // owner made read-only stays unwritten, as an open for writing would.
  if (::access(reached.path.c_str(), W_OK) != 0) {
    return CannotWrite(path, Reason(errno));
  }
  return ReplaceRegular(reached.path, path, shown, bytes, &target);
}

} // namespace vornelix::cli
