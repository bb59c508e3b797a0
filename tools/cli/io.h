// Whole-input reading and whole-output writing. Nothing is streamed: every
// command needs its whole input before it can give any output (the cipher
// pads the end, the code page checks all or nothing), so the input is read
// in one piece and the result written in one piece.
#pragma once

#include <string>

namespace vornelix::cli {

// The whole of the file at `path`, or of standard input when `path` is
// empty or "-". Throws Failure naming the file when it cannot be read.
std::string ReadInput(const std::string &path);

// The name a message uses for ReadInput(path): the path or "standard input".
std::string InputName(const std::string &path);

// Writes all of `bytes` to standard output and flushes it; throws Failure
// when that fails (a full disk, a closed pipe).
void WriteOutput(const std::string &bytes);

// One line "vornelix: warning: MESSAGE" on standard error.
void Warn(const std::string &message);

} // namespace vornelix::cli
