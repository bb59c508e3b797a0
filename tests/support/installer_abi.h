// The installer's side of the plug-in interface, for the programs that load
// or stand in for the real DLL (the soak test, the loader benchmark, the
// package test's failing plug-in). As the installer lays it out: a stack of
// nodes (a link, then string-size units of text), the error flag third in
// the execution flags, which the extra parameters point to.
//
// Written apart from the plug-in's own frame on purpose: a test that used
// the frame's definitions would prove the frame against itself.
#pragma once

#include <cstdint>

namespace vornelix::test::installer {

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
  // The installer's further flags, which a plug-in call leaves alone; room
  // enough that a stray write lands here rather than past the object.
  int32_t more[16];
};

struct ExtraParameters {
  ExecutionFlags *exec_flags;
  // The installer's callbacks (code segments, file names, the plug-in
  // callback), which no test calls.
  void *callbacks[8];
};

// Every export: parent window, string size, the variables, the stack's top
// cell, the extra parameters.
template <typename Char>
using ExportOf = void(__cdecl *)(void *window, int string_size, Char *variables,
                                 NodeOf<Char> **stack, ExtraParameters *extra);
using Export = ExportOf<wchar_t>;

} // namespace vornelix::test::installer
