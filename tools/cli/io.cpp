#include "io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "errors.h"

namespace vornelix::cli {
namespace {

bool IsStandardInput(const std::string &path) {
  return path.empty() || path == "-";
}

void ReadAll(std::FILE *file, std::string &out) {
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    out.append(chunk, got);
  }
}

} // namespace

std::string InputName(const std::string &path) {
  return IsStandardInput(path) ? "standard input" : path;
}

std::string ReadInput(const std::string &path) {
  std::string bytes;
  if (IsStandardInput(path)) {
    ReadAll(stdin, bytes);
    if (std::ferror(stdin)) {
      throw Failure("cannot read standard input: " +
                    std::string(std::strerror(errno)));
    }
    return bytes;
  }
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw Failure("cannot read " + path + ": " + std::strerror(errno));
  }
  // Sizing the string up front spares a 100 MiB input its regrowth copies.
  struct stat status {};
  if (fstat(fileno(file), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      (void)std::fclose(file);
      throw Failure("cannot read " + path + ": " + std::strerror(EISDIR));
    }
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
      bytes.reserve(static_cast<size_t>(status.st_size));
    }
  }
  ReadAll(file, bytes);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  (void)std::fclose(file);
  if (failed) {
    throw Failure("cannot read " + path + ": " + std::strerror(error));
  }
  return bytes;
}

void WriteOutput(const std::string &bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw Failure("cannot write the result: " +
                  std::string(std::strerror(errno)));
  }
}

void Warn(const std::string &message) {
  (void)std::fprintf(stderr, "vornelix: warning: %s\n", message.c_str());
}

} // namespace vornelix::cli
