// The few things the tool does differently on Linux and on Windows. The
// rest of the tool speaks UTF-8 only: on Windows the command line, the
// environment and file names are UTF-16, and a console takes UTF-16 text,
// so the conversions happen here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vornelix::cli {

// Called first in main(). On Windows it replaces the arguments with the
// UTF-8 form of the UTF-16 command line (whatever the console's code page)
// and puts the standard streams into binary mode, so that the bytes read
// and written are the same as on Linux. On Linux it ignores SIGPIPE and
// SIGXFSZ, so that a closed pipe or a file-size limit is a write that fails
// with its reason (errno) rather than a death halfway through.
void StartUp(int *argc, char ***argv);

// Asks the system to back the whole 2 MiB pages inside [block, block +
// bytes) with large pages, for a buffer of many MiB that is filled once;
// a hint only, nothing changes when it is not taken (Windows: nothing).
// Fewer page faults: buys the tool's encrypt row 1.11 x (bench/cli.sh,
// 87.8 -> 79.2 ms) and its decrypt row 1.05 x, on Linux with large pages
// on request (transparent_hugepage "madvise").
void AdviseLargePages(void *block, size_t bytes);

// fopen() of a UTF-8 path.
std::FILE *OpenFile(const std::string &path, const char *mode);

// Whether `path` names a directory (which fopen() may open, or refuse with
// a misleading reason).
bool IsDirectory(const std::string &path);

// Writes all of `bytes` to the file `path` (UTF-8, not empty) for -o;
// returns "" on success, else the whole message ("cannot write PATH:
// REASON", the reason in strerror()'s words on both systems: "No space
// left on device", "Permission denied", "Broken pipe").
//
// A name that is one of the process's own descriptors (Linux:
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, and links to
// them), or that reaches the file a descriptor of the process has open for
// writing (standard output redirected to it, say), is written through that
// descriptor, at its offset and in its mode, and never replaced.
//
// Otherwise a regular file, or a name that does not exist yet, is written
// to a new file of the tool's own beside it (created exclusively) and
// renamed over it once complete and flushed to the disk; a failure removes
// that new file and nothing else, so the old file stays exactly as it was.
// The new file takes the old one's permissions without setuid and setgid
// (on Windows ReplaceFileW keeps its security and attributes). When the
// folder refuses the new file the message says so: "cannot create a file
// in FOLDER: Permission denied". A symbolic link to a regular file has its
// target replaced so, the link kept; a link to nothing is refused, and so
// (on Linux) is a link in a sticky world-writable folder owned by neither
// the caller nor the folder's owner, as the kernel's protected_symlinks
// rule would refuse it. Anything else (a device, a FIFO, a terminal, a
// pipe) is written directly and never removed.
std::string WriteOutputFile(const std::string &path, const std::string &bytes);

// Which file a name reaches, following links: equal identities are one file.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t index_high = 0; // Windows file ids have 128 bits
  // Volume 0 is unknown: wine gives it for a redirected standard input.
  bool operator==(const FileIdentity &other) const {
    return (volume == other.volume || volume == 0 || other.volume == 0) &&
           index == other.index && index_high == other.index_high;
  }
};

// The identity of the file `path` names, or of standard input when `path`
// is empty or "-"; false when it has none (no such file, or a pipe that
// Windows cannot name).
bool IdentifyFile(const std::string &path, FileIdentity *identity);

// Whether `path` is one of the names Linux gives a process's own standard
// input (/dev/stdin, /dev/fd/0, /proc/self/fd/0); false on Windows.
bool NamesStandardInput(const std::string &path);

// The environment variable `name` as UTF-8; false when it is not set.
bool GetEnvironment(const char *name, std::string *value);

// Writes UTF-8 `bytes` to `stream` (stdout or stderr) and flushes it. A
// Windows console gets them as UTF-16 text, so that it shows them whatever
// its code page; a file or a pipe gets the bytes themselves. On failure
// errno says why, on Windows too.
bool WriteStream(std::FILE *stream, const std::string &bytes);

// Why a write through the C library (the help, the version) just failed,
// in strerror()'s words on both systems; call it right after the failure.
std::string LastWriteFailure();

} // namespace vornelix::cli
