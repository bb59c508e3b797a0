// Windows: UTF-16 at every edge, UTF-8 inside. The narrow C run-time
// functions would go through the ANSI code page, which cannot hold most
// file names and texts, so the wide functions are used throughout.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system.h"

namespace vornelix::cli {
namespace {

std::wstring ToWide(const std::string &text) {
  if (text.empty()) {
    return std::wstring();
  }
  const int size = static_cast<int>(text.size());
  const int count =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], count);
  return wide;
}

// A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string ToUtf8(const wchar_t *text, int size) {
  if (size <= 0) {
    return std::string();
  }
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, &bytes[0], count, nullptr,
                      nullptr);
  return bytes;
}

HANDLE HandleOf(std::FILE *stream) {
  return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

// The errno value that says in strerror()'s words what a Windows error
// code means, so that messages read the same on both systems.
int ErrnoOf(DWORD error) {
  switch (error) {
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_ACCESS_DENIED:
  case ERROR_WRITE_PROTECT:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return EACCES;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
    return ENOENT;
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
  case ERROR_PIPE_NOT_CONNECTED:
    return EPIPE;
  case ERROR_FILE_TOO_LARGE:
    return EFBIG;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
    return EINVAL;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  default:
    return 0;
  }
}

std::string Reason(DWORD error) {
  // ReplaceFileW's word for a file that another program holds open.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
    return "the file is in use by another program";
  }
  if (error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME) {
    return "not a valid file name";
  }
  const int code = ErrnoOf(error);
  if (code != 0) {
    return std::strerror(code);
  }
  return "Windows error " + std::to_string(error);
}

bool WriteAll(HANDLE handle, const std::string &bytes) {
  const char *data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const DWORD piece =
        left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (WriteFile(handle, data, piece, &wrote, nullptr) == 0) {
      return false;
    }
    if (wrote == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += wrote;
    left -= wrote;
  }
  return true;
}

std::string CannotWrite(const std::string &path, const std::string &reason) {
  return "cannot write " + path + ": " + reason;
}

// The new file beside `target`, moved over it when complete: over an
// existing file by ReplaceFileW, which gives the new content the old file's
// security descriptor and attributes; a new name by MoveFileExW. `path`
// is the name as the user gave it, for messages.
std::string ReplaceRegular(const std::wstring &target, bool exists,
                           const std::string &path, const std::string &bytes) {
  const size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring base =
      slash == std::wstring::npos ? target : target.substr(slash + 1);
  std::wstring temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // CREATE_NEW: an existing name, or a link, is never opened.
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + L"." + base.substr(0, 128) + L".vornelix-" +
                std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount() + attempt) + L".tmp";
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE &&
        (GetLastError() != ERROR_FILE_EXISTS || attempt > 100)) {
      const std::string shown =
          folder.empty()
              ? "."
              : ToUtf8(folder.data(), static_cast<int>(folder.size() - 1));
      return "cannot create a file in " + shown + ": " +
             Reason(GetLastError()) +
             " (-o writes the result to a new file in the folder of " + path +
             ", then moves it over " + path + ")";
    }
  }
  bool done = WriteAll(handle, bytes) && FlushFileBuffers(handle) != 0;
  DWORD error = GetLastError();
  if (CloseHandle(handle) == 0 && done) {
    done = false;
    error = GetLastError();
  }
  if (done && exists &&
      ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
    done = false;
    error = GetLastError();
  }
  if (done && !exists &&
      MoveFileExW(temporary.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    done = false;
    error = GetLastError();
  }
  if (!done) {
    (void)DeleteFileW(temporary.c_str());
    return CannotWrite(path, Reason(error));
  }
  return std::string();
}

// The identity of the file an open handle reaches; false when it is no
// disk file or the system cannot tell.
bool IdentifyHandle(HANDLE handle, FileIdentity *identity) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    return false;
  }
  // The 128-bit id first: wine answers it for a redirected standard
  // input, where it refuses the older call.
  FILE_ID_INFO id{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
    identity->volume = id.VolumeSerialNumber;
    std::memcpy(&identity->index, id.FileId.Identifier, 8);
    std::memcpy(&identity->index_high, id.FileId.Identifier + 8, 8);
    return true;
  }
  if (GetFileInformationByHandle(handle, &information) != 0) {
    identity->volume = information.dwVolumeSerialNumber;
    identity->index = static_cast<uint64_t>(information.nFileIndexHigh) << 32 |
                      information.nFileIndexLow;
    identity->index_high = 0;
    return true;
  }
  return false;
}

// Standard output or standard error when either is the file `file` is open
// on, else null: that file is written through it, never replaced.
HANDLE StandardHandleOn(HANDLE file) {
  FileIdentity wanted{};
  if (!IdentifyHandle(file, &wanted)) {
    return nullptr;
  }
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE standard = GetStdHandle(which);
    FileIdentity identity{};
    if (IdentifyHandle(standard, &identity) && identity == wanted) {
      return standard;
    }
  }
  return nullptr;
}

// The name of the file an open handle reaches, links resolved; `fallback`
// when the system cannot tell.
std::wstring FinalName(HANDLE handle, const std::wstring &fallback) {
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
  if (size == 0) {
    return fallback;
  }
  std::wstring name(size, L'\0');
  const DWORD got = GetFinalPathNameByHandleW(handle, &name[0], size, 0);
  if (got == 0 || got >= size) {
    return fallback;
  }
  name.resize(got);
  return name;
}

} // namespace

void StartUp(int *argc, char ***argv) {
  // Text mode would turn "\n" into "\r\n" on the way out and stop reading
  // at a Ctrl-Z; the tool's bytes are the same as on Linux.
  (void)_setmode(_fileno(stdin), _O_BINARY);
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);

  static std::vector<std::string> arguments;
  static std::vector<char *> pointers;
  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return; // keep the C run time's own reading of the command line
  }
  for (int i = 0; i < count; ++i) {
    arguments.push_back(ToUtf8(wide[i], static_cast<int>(wcslen(wide[i]))));
  }
  LocalFree(wide);
  for (std::string &argument : arguments) {
    pointers.push_back(&argument[0]);
  }
  pointers.push_back(nullptr);
  *argc = count;
  *argv = pointers.data();
}

void AdviseLargePages(void * /*block*/, size_t /*bytes*/) {}

std::FILE *OpenFile(const std::string &path, const char *mode) {
  return _wfopen(ToWide(path).c_str(), ToWide(mode).c_str());
}

bool IsDirectory(const std::string &path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string WriteOutputFile(const std::string &path, const std::string &bytes) {
  const std::wstring name = ToWide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return CannotWrite(path, std::strerror(EISDIR));
  }
  // Opened without truncating, only to learn what the name is: a disk
  // file is replaced, anything else (a device, a pipe) written directly.
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      return CannotWrite(path, Reason(error));
    }
    // A link to a missing file: refused as on Linux, not replaced by the
    // move. (Wine shows a Unix link to nothing as no file at all.)
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return CannotWrite(path,
                         "it is a symbolic link to a file that does not exist");
    }
    return ReplaceRegular(name, false, path, bytes);
  }
  const HANDLE standard = StandardHandleOn(handle);
  if (standard != nullptr || GetFileType(handle) != FILE_TYPE_DISK) {
    if (standard != nullptr) {
      (void)std::fflush(nullptr);
    }
    bool done = WriteAll(standard != nullptr ? standard : handle, bytes);
    DWORD error = GetLastError();
    if (CloseHandle(handle) == 0 && done) {
      done = false;
      error = GetLastError();
    }
    return done ? std::string() : CannotWrite(path, Reason(error));
  }
  const std::wstring target = FinalName(handle, name);
  CloseHandle(handle);
  return ReplaceRegular(target, true, path, bytes);
}

bool IdentifyFile(const std::string &path, FileIdentity *identity) {
  if (path.empty() || path == "-") {
    return IdentifyHandle(GetStdHandle(STD_INPUT_HANDLE), identity);
  }
  const HANDLE handle =
      CreateFileW(ToWide(path).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = IdentifyHandle(handle, identity);
  CloseHandle(handle);
  return known;
}

bool NamesStandardInput(const std::string & /*path*/) {
  return false;
}

bool GetEnvironment(const char *name, std::string *value) {
  const std::wstring wide_name = ToWide(name);
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    // Unset, or set and empty: only the last error tells them apart.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
      return false;
    }
    value->clear();
    return true;
  }
  std::wstring wide(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), &wide[0], size);
  *value = ToUtf8(wide.data(), static_cast<int>(got));
  return true;
}

bool WriteStream(std::FILE *stream, const std::string &bytes) {
  const HANDLE handle = HandleOf(stream);
  if (!IsConsole(handle)) {
    // Through the handle, for the system's reason when it fails (the C
    // run time reports a closed pipe or a full disk as something else).
    if (std::fflush(stream) != 0) {
      return false;
    }
    if (!WriteAll(handle, bytes)) {
      const int code = ErrnoOf(GetLastError());
      errno = code != 0 ? code : EIO;
      return false;
    }
    return true;
  }
  if (std::fflush(stream) != 0) {
    return false;
  }
  const std::wstring text = ToWide(bytes);
  // Consoles have taken at most some tens of kilobytes per call.
  constexpr size_t kPiece = 8192;
  for (size_t done = 0; done < text.size();) {
    size_t piece = text.size() - done < kPiece ? text.size() - done : kPiece;
    // A surrogate pair is not split between two calls.
    if (piece == kPiece && IS_HIGH_SURROGATE(text[done + piece - 1])) {
      --piece;
    }
    DWORD written = 0;
    if (WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(piece),
                      &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

std::string LastWriteFailure() {
  // The C run time's errno is not always the system's reason: a full disk
  // has come back as EIO.
  const int code = ErrnoOf(GetLastError());
  return std::strerror(code != 0 ? code : errno != 0 ? errno : EIO);
}

} // namespace vornelix::cli
