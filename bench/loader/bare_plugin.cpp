// The reference for one load-call-unload: a plug-in with no C run time at
// all, an entry point that returns TRUE and one export that pops three
// strings and pushes one, through the same system calls as ours. Built
// beside the loader; never shipped.
#include <windows.h>

namespace {

struct Node {
  Node *next;
  wchar_t text[1];
};

void Pop(Node **top, wchar_t *buffer, int size) {
  if (*top == nullptr) {
    return;
  }
  Node *node = *top;
  lstrcpynW(buffer, node->text, size);
  *top = node->next;
  GlobalFree(node);
}

} // namespace

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}

extern "C" __declspec(dllexport) void __cdecl substr(HWND, int size, wchar_t *,
                                                     Node **top, void *) {
  if (top == nullptr || size < 1) {
    return;
  }
  auto *text = static_cast<wchar_t *>(
      GlobalAlloc(GPTR, static_cast<SIZE_T>(size) * sizeof(wchar_t)));
  wchar_t number[128];
  if (text == nullptr) {
    return;
  }
  Pop(top, text, size);
  Pop(top, number, 128);
  Pop(top, number, 128);
  auto *node = static_cast<Node *>(GlobalAlloc(
      GPTR, static_cast<SIZE_T>(size) * sizeof(wchar_t) + 2 * sizeof(Node *)));
  if (node != nullptr) {
    lstrcpynW(node->text, text, size);
    node->next = *top;
    *top = node;
  }
  GlobalFree(text);
}
