// Windows: UTF-16 at every edge, UTF-8 inside. The narrow C run-time
// functions would go through the ANSI code page, which cannot hold most
// file names and texts, so the wide functions are used throughout.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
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

std::FILE *OpenFile(const std::string &path, const char *mode) {
  return _wfopen(ToWide(path).c_str(), ToWide(mode).c_str());
}

bool IsDirectory(const std::string &path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveFile(const std::string &path) {
  (void)DeleteFileW(ToWide(path).c_str());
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
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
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

} // namespace vornelix::cli
