// The tool's commands. Each takes its parsed command line, writes its result
// to standard output and returns the exit status; it throws Failure when the
// input cannot give a result (exit status 1) and UsageError when the command
// line is wrong (2).
//
// The rule for what is an error: the tool fails exactly where the plug-in
// would answer with a refusal (an empty or unchanged string), and says why;
// where the plug-in's answer is lossy but real (a best-fit substitute, a
// replacement character, a cut), the tool gives that answer and warns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/basic_string.h"

namespace vornelix::cli {

// The installer's default: NSIS's standard build has 1024-unit strings.
constexpr int32_t kDefaultStringSize = 1024;

struct CommandLine {
  std::string command;
  bool string_size_given = false;
  int32_t string_size = kDefaultStringSize;
  bool key_file_given = false;
  std::string key_file;
  // The input file of the text commands; the export and its arguments for
  // `call`.
  std::vector<std::string> operands;
  // -o FILE: where the result goes instead of standard output.
  std::string output_file;
  // --no-newline: the result without the newline after it.
  bool no_newline = false;
  // --trim-newline: one line break at the end of the input text is dropped,
  // as it is for a key file.
  bool trim_newline = false;
  // --code-page 936 (gbk-to-utf8): the answer of a machine whose ANSI code
  // page is 936, whatever this machine's is.
  bool code_page_936 = false;
};

int Encrypt(const CommandLine &line);
int Decrypt(const CommandLine &line);
int GbkToUtf8Text(const CommandLine &line);
int Utf8ToGbkText(const CommandLine &line);
int UrlEncodeText(const CommandLine &line);
int Call(const CommandLine &line);
// One line per export for `call --help`: its name and what it pops, top
// first, the key of the cipher exports left out (it never comes from the
// command line).
std::string CallExportListing();

// A UsageError when -o names the key file, which the result would replace.
void RefuseOutputOverKey(const CommandLine &line);

// The key from --key-file (UTF-8, one trailing newline dropped) or else
// from VORNELIX_KEY. `*given` tells whether there was either; without one
// the key is empty. `*first_offset` (when given): the bytes of a
// byte-order mark dropped from the key file, for offsets in messages.
WideString LoadKey(const CommandLine &line, bool *given,
                   size_t *first_offset = nullptr);

// Cuts `*text` to string size - 1 units, as the installer does, when the
// command line asks for the installer's cut; warns when it cuts.
void ApplyCut(const CommandLine &line, WideString *text,
              const std::string &what);

// Writes `result` as UTF-8 with one newline after it (none with
// --no-newline) to standard output or the -o file, cut first as ApplyCut
// does.
void WriteResult(const CommandLine &line, const WideString &result);

} // namespace vornelix::cli
