// The few things the tool does differently on Linux and on Windows. The
// rest of the tool speaks UTF-8 only: on Windows the command line, the
// environment and file names are UTF-16, and a console takes UTF-16 text,
// so the conversions happen here and nowhere else.
#pragma once

#include <cstdio>
#include <string>

namespace vornelix::cli {

// Called first in main(). On Windows it replaces the arguments with the
// UTF-8 form of the UTF-16 command line (whatever the console's code page)
// and puts the standard streams into binary mode, so that the bytes read
// and written are the same as on Linux. Elsewhere it does nothing.
void StartUp(int *argc, char ***argv);

// fopen() of a UTF-8 path.
std::FILE *OpenFile(const std::string &path, const char *mode);

// Whether `path` names a directory (which fopen() may open, or refuse with
// a misleading reason).
bool IsDirectory(const std::string &path);

// remove() of a UTF-8 path.
void RemoveFile(const std::string &path);

// The environment variable `name` as UTF-8; false when it is not set.
bool GetEnvironment(const char *name, std::string *value);

// Writes UTF-8 `bytes` to `stream` (stdout or stderr) and flushes it. A
// Windows console gets them as UTF-16 text, so that it shows them whatever
// its code page; a file or a pipe gets the bytes themselves.
bool WriteStream(std::FILE *stream, const std::string &bytes);

} // namespace vornelix::cli
