#include "io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "errors.h"
#include "secret.h"
#include "system.h"

namespace vornelix::cli {
namespace {

bool IsStandardInput(const std::string &path) {
  return path.empty() || path == "-";
}

std::string command_name;

// The byte-order mark is no part of the text: code page 936 has no form
// for U+FEFF, so no text that the plug-in can work on starts with one.
size_t DropByteOrderMark(std::string *bytes) {
  if (bytes->compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bytes->erase(0, 3);
    return 3;
  }
  return 0;
}

void PrintLine(const std::string &kind, const std::string &message) {
  const std::string prefix =
      command_name.empty() ? "vornelix: " : "vornelix " + command_name + ": ";
  (void)WriteStream(stderr, prefix + kind + message + "\n");
}

// The input may be a key or a plaintext: the chunk, and each smaller
// string that `out` outgrows, are cleared before they are let go.
void ReadAll(std::FILE *file, std::string &out, size_t limit) {
  char chunk[1 << 16];
  size_t got;
  // Up to one byte past the limit, which tells that there is more.
  const auto wanted = [&]() -> size_t {
    if (out.size() > limit) {
      return 0;
    }
    const size_t left = limit - out.size();
    return left < sizeof chunk ? left + 1 : sizeof chunk;
  };
  while (wanted() > 0 && (got = std::fread(chunk, 1, wanted(), file)) > 0) {
    if (out.size() + got > out.capacity()) {
      std::string larger;
      larger.reserve(2 * (out.size() + got));
      larger.append(out);
      WipeString(&out);
      out.swap(larger);
    }
    out.append(chunk, got);
  }
  Wipe(chunk, sizeof chunk);
}

} // namespace

std::string InputName(const std::string &path) {
  return IsStandardInput(path) ? "standard input" : path;
}

std::string ReadInput(const std::string &path, size_t *dropped, size_t limit) {
  size_t ignored = 0;
  if (dropped == nullptr) {
    dropped = &ignored;
  }
  std::string bytes;
  if (IsStandardInput(path)) {
    ReadAll(stdin, bytes, limit);
    if (std::ferror(stdin)) {
      throw Failure("cannot read standard input: " +
                    std::string(std::strerror(errno)));
    }
    *dropped = DropByteOrderMark(&bytes);
    return bytes;
  }
  // Windows opens a directory, or refuses it as "Permission denied".
  if (IsDirectory(path)) {
    throw Failure("cannot read " + path + ": " + std::strerror(EISDIR));
  }
  std::FILE *file = OpenFile(path, "rb");
  if (file == nullptr) {
    throw Failure("cannot read " + path + ": " + std::strerror(errno));
  }
  // Unbuffered: the chunks are large anyway, and a buffer of the C library
  // would keep a copy of a key or a plaintext when it is freed.
  (void)std::setvbuf(file, nullptr, _IONBF, 0);
  // Sizing the string up front spares a 100 MiB input its regrowth copies.
  struct stat status {};
  if (fstat(fileno(file), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      (void)std::fclose(file);
      throw Failure("cannot read " + path + ": " + std::strerror(EISDIR));
    }
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<size_t>(status.st_size);
      bytes.reserve(size <= limit ? size : limit + 1);
      AdviseLargePages(bytes.data(), bytes.capacity());
    }
  }
  ReadAll(file, bytes, limit);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  (void)std::fclose(file);
  if (failed) {
    throw Failure("cannot read " + path + ": " + std::strerror(error));
  }
  *dropped = DropByteOrderMark(&bytes);
  return bytes;
}

void WriteOutput(const std::string &bytes, const std::string &path) {
  if (path.empty() || path == "-") {
    if (!WriteStream(stdout, bytes)) {
      throw Failure("cannot write the result: " +
                    std::string(std::strerror(errno)));
    }
    return;
  }
  const std::string message = WriteOutputFile(path, bytes);
  if (!message.empty()) {
    throw Failure(message);
  }
}

void SetCommandName(const std::string &name) {
  command_name = name;
}

void ReportError(const std::string &message) {
  PrintLine("", message);
}

void Warn(const std::string &message) {
  PrintLine("warning: ", message);
}

} // namespace vornelix::cli
