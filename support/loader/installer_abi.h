// The installer's side of the plug-in interface, for the programs that load
// or stand in for the real DLL (the soak and reload tests, the loader
// benchmark, the package test's failing plug-ins). As the installer lays it
// out: a stack of nodes (a link, then string-size units of text), the error
// flag third in the execution flags, which the extra parameters point to.
//
// Written apart from the plug-in's own frame on purpose: a test that used
// the frame's definitions would prove the frame against itself.
#pragma once

#include <cstdint>

namespace vornelix::installer {

// Char is wchar_t in a Unicode installer, char in an ANSI one.
template <typename Char> struct NodeOf {
  NodeOf *next;
  Char text[1]; // string-size units
};
using Node = NodeOf<wchar_t>;

struct ExecutionFlags {
  int32_t autoclose;
  int32_t all_user_var;
  int32_t exec_error;
  // The installer's further flags, which a plug-in call leaves alone.
  int32_t more[4];
  // The version of the plug-in interface, major in the high half: from
  // 0x00010000 on the extra parameters carry the registration entry. 0 (an
  // older host) unless a test offers registration.
  int32_t plugin_api_version;
  // Room enough that a stray write lands here rather than past the object.
  int32_t further[11];
};

// What the installer calls before it frees a registered plug-in: message 1
// after its window has gone, then 0, the last, before FreeLibrary.
using MessageHandler = uintptr_t(__cdecl *)(int message);
// The registration entry: 0 when it took the handler, 1 when the module
// had one already, negative when it could not.
using RegisterEntry = int(__stdcall *)(void *module, MessageHandler handler);

struct ExtraParameters {
  ExecutionFlags *exec_flags;
  // The installer's code-segment runner and file-name validator, which no
  // test calls.
  void *callbacks[2];
  RegisterEntry register_entry; // read only from plug-in API 1.0 on
  void *more[5];
};

// Every export: parent window, string size, the variables, the stack's top
// cell, the extra parameters.
template <typename Char>
using ExportOf = void(__cdecl *)(void *window, int string_size, Char *variables,
                                 NodeOf<Char> **stack, ExtraParameters *extra);
using Export = ExportOf<wchar_t>;

} // namespace vornelix::installer
