#include <windows.h>
#include <wchar.h>
#include <stdio.h>
/* Stands in for a tool killed halfway: leaves an unfinished file beside
   its -o file, named as the tool names its own, and ends with an exception
   code. */
int wmain(int argc, wchar_t **argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (wcscmp(argv[i], L"-o") == 0) {
      const wchar_t *out = argv[i + 1];
      const wchar_t *slash = wcsrchr(out, L'\\');
      wchar_t path[1024];
      if (slash == NULL) break;
      _snwprintf(path, 1024, L"%.*ls\\.%ls.vornelix-1-1.tmp", (int)(slash - out), out, slash + 1);
      HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      DWORD written = 0;
      if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, "unfinished", 10, &written, NULL);
        CloseHandle(file);
      }
    }
  }
  ExitProcess(0xC0000409);
}
