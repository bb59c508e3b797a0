// Whole-input reading and whole-output writing. Nothing is streamed: every
// command needs its whole input before it can give any output (the cipher
// pads the end, the code page checks all or nothing), so the input is read
// in one piece and the result written in one piece.
#pragma once

#include <string>

namespace vornelix::cli {

// The whole of the file at `path` (UTF-8), or of standard input when `path`
// is empty or "-", without the UTF-8 byte-order mark that Windows editors
// put at the start; `*dropped` (when given) is told how many bytes that
// mark took, for offsets in messages. Throws Failure naming the file when
// it cannot be read. With `limit`, reading stops once more than `limit`
// bytes are in (a key file of /dev/zero), so that a result longer than
// `limit` says only that the input is longer.
std::string ReadInput(const std::string &path, size_t *dropped = nullptr,
                      size_t limit = static_cast<size_t>(-1));

// The name a message uses for ReadInput(path): the path or "standard input".
std::string InputName(const std::string &path);

// Writes all of `bytes` to standard output, or to the file `path` when it
// is neither empty nor "-", and flushes it; throws Failure with the reason
// when that fails (a full disk, a closed pipe). A file is replaced whole or
// not at all, or written through a descriptor that holds it (WriteOutputFile
// in system.h): a failure of a replacement leaves what was there.
void WriteOutput(const std::string &bytes, const std::string &path = "");

// The command that messages name; main() sets it once it knows it.
void SetCommandName(const std::string &name);

// One line "vornelix COMMAND: MESSAGE" on standard error.
void ReportError(const std::string &message);

// One line "vornelix COMMAND: warning: MESSAGE" on standard error.
void Warn(const std::string &message);

} // namespace vornelix::cli
