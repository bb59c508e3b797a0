// vornelix: the plug-in's services on the command line, for installer
// authors and build scripts. Exit status 0 on success, 1 when the input
// cannot give a result, 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "io.h"
#include "plugin/export_table.h"
#include "system.h"
#include "vornelix_build.h"

namespace {

using vornelix::cli::CommandLine;
using vornelix::cli::UsageError;

// The help texts keep one source line per line of output.
// clang-format off
const char kOverview[] =
    "Usage: vornelix COMMAND [OPTION...] [ARGUMENT...]\n"
    "\n"
    "The Vornelix plug-in's services, with the plug-in's results.\n"
    "\n"
    "Commands:\n"
    "  call EXPORT [ARG...]   call one export as an installer script does\n";
// Then a line for each export's command (kExportCommands), then this.
const char kOverviewTail[] =
    "\n"
    "Texts are UTF-8, read whole from INPUT or, without one or with \"-\", from\n"
    "standard input (a UTF-8 byte-order mark dropped); results are UTF-8\n"
    "followed by one newline. Every command takes -o FILE (the result into FILE)\n"
    "and --no-newline (no newline after it); the text commands --trim-newline\n"
    "(one line break, LF or CRLF, at the end of the text dropped).\n"
    "'vornelix COMMAND --help' tells more of each command; 'vornelix --version'.\n";

const char kCallHelp[] =
    "Usage: vornelix call [--string-size N] [--key-file FILE] EXPORT [ARG...]\n"
    "\n"
    "Calls EXPORT on a stand-in of the installer's stack, as a script does: the\n"
    "ARGs are pushed so that the first ends on top, the export runs, and the\n"
    "string it pushed is printed, whatever it is (\"\" included). Everything\n"
    "after EXPORT is an argument, even when it begins with \"-\".\n"
    "\n"
    "Exports and what they pop (top first):\n";
// Then the exports, one a line (CallExportListing), then this.
const char kCallHelpTail[] =
    "Missing arguments are missing on the stack too (a string reads as \"\", a\n"
    "number as 0). The two AES exports take their key, pushed below the text,\n"
    "from --key-file or VORNELIX_KEY, never from the command line; with neither,\n"
    "no key is pushed and the text comes back unchanged, as in a script (with a\n"
    "warning).\n"
    "\n"
    "Options:\n"
    "  --string-size N   the installer's string size (default 1024, the standard\n"
    "                    NSIS build; 8192 for the large-strings build; at most\n"
    "                    1048576): every argument and the result keep at most\n"
    "                    N - 1 UTF-16 units\n"
    "  --key-file FILE   the key, UTF-8, one trailing newline dropped\n"
    "\n"
    "Exit status 1 only when the export raises the installer's error flag (no\n"
    "work buffer: it pushes nothing).\n";

const char kEncryptHelp[] =
    "Usage: vornelix encrypt [--key-file FILE] [--string-size N] [INPUT]\n"
    "\n"
    "Encrypts the UTF-8 text of INPUT (or standard input), taken exactly as it is,\n"
    "as AES_ECB_128_Encrypt does: AES-128-ECB of its code page 936 bytes with\n"
    "PKCS#7 padding, the key's code page 936 bytes zero-filled to 16, printed as\n"
    "Base64 on one line followed by a newline. The same as\n"
    "  openssl enc -aes-128-ecb -base64 -A -K HEXKEY\n"
    "on the text's code page 936 bytes.\n"
    "\n"
    "The key comes from --key-file FILE (UTF-8, one trailing newline dropped) or\n"
    "else from the environment variable VORNELIX_KEY; never from the command line.\n"
    "\n"
    "Fails (exit status 1), saying why, where the plug-in would refuse: an empty\n"
    "key, a key of more than 16 bytes in code page 936, a character of the key or\n"
    "the text that code page 936 cannot hold, a NUL in the text, input that is not\n"
    "UTF-8 or cannot be read. A best-fit substitution is a warning.\n"
    "\n"
    "Options:\n"
    "  --key-file FILE   the key (\"-\": standard input, then INPUT must be a file)\n"
    "  --string-size N   cut the text to N - 1 UTF-16 units, as an installer with\n"
    "                    that string size does (warns when it cuts), and fail when\n"
    "                    the cipher text is longer, since cut it never decrypts;\n"
    "                    without it nothing is cut\n";

const char kDecryptHelp[] =
    "Usage: vornelix decrypt [--key-file FILE] [--string-size N] [INPUT]\n"
    "\n"
    "Decrypts the Base64 cipher text of INPUT (or standard input; one trailing\n"
    "newline is dropped, so 'encrypt' pipes into 'decrypt') as\n"
    "AES_ECB_128_Decrypt does, and prints the text, UTF-8, followed by a newline.\n"
    "\n"
    "The key comes from --key-file FILE (UTF-8, one trailing newline dropped) or\n"
    "else from the environment variable VORNELIX_KEY; never from the command line.\n"
    "\n"
    "Fails (exit status 1), saying why: a key as 'encrypt' refuses it; a cipher\n"
    "text that is not one (empty, not Base64, \"=\" inside, a length that is not a\n"
    "multiple of 4, not whole 16-byte blocks); a last block without PKCS#7 padding\n"
    "(a wrong key, or a damaged text: the plug-in itself does not check this); or\n"
    "decrypted bytes that are not code page 936 text.\n"
    "\n"
    "Options:\n"
    "  --key-file FILE   the key (\"-\": standard input, then INPUT must be a file)\n"
    "  --string-size N   cut the cipher text and the result to N - 1 UTF-16 units,\n"
    "                    as an installer with that string size does\n";

const char kGbkToUtf8Help[] =
    "Usage: vornelix gbk-to-utf8 [--string-size N] [--code-page 936] [INPUT]\n"
    "\n"
    "Prints what GbkToUtf8 returns for the UTF-8 text of INPUT (or standard\n"
    "input), taken exactly as it is: the script string that carries the text's\n"
    "UTF-8 bytes, i.e. those bytes read as code page 936, printed as UTF-8.\n"
    "Fails where the plug-in returns \"\": a character that code page 936 cannot\n"
    "hold, or UTF-8 bytes that do not pair up as code page 936 codes (it says at\n"
    "which character).\n"
    "\n"
    "Options:\n"
    "  --string-size N   cut the text and the result to N - 1 UTF-16 units\n"
    "  --code-page 936   answer as on a machine whose ANSI code page is 936,\n"
    "                    whatever this one's is\n";

const char kUtf8ToGbkHelp[] =
    "Usage: vornelix utf8-to-gbk [--string-size N] [INPUT]\n"
    "\n"
    "Prints what Utf8ToGbk returns for the carrier text of INPUT (or standard\n"
    "input, UTF-8, taken exactly as it is): the text whose UTF-8 bytes the\n"
    "carrier's code page 936 bytes are. Fails where the plug-in returns \"\" (a\n"
    "character of the carrier that code page 936 cannot hold); warns where it\n"
    "writes \"?\" (bytes that are not UTF-8, characters code page 936 lacks).\n"
    "\n"
    "Options:\n"
    "  --string-size N   cut the carrier and the result to N - 1 UTF-16 units\n";

const char kUrlEncodeHelp[] =
    "Usage: vornelix url-encode [--string-size N] [INPUT]\n"
    "\n"
    "Prints what UrlEncode returns for the UTF-8 text of INPUT (or standard\n"
    "input), taken exactly as it is (a final newline becomes \"+\"): its code page\n"
    "936 bytes with letters, digits and - _ . kept, white space as \"+\" and every\n"
    "other byte as %xx in lower case. Fails where the plug-in returns \"\": a\n"
    "character that code page 936 cannot hold.\n"
    "\n"
    "Options:\n"
    "  --string-size N   cut the text and the result to N - 1 UTF-16 units\n";

// After every command's own help: the options all commands take, so that
// no command's help leaves them out.
const char kCommonHelp[] =
    "\n"
    "Common options:\n"
    "  -o FILE, --output=FILE   write the result to FILE instead of standard\n"
    "                           output: FILE is replaced whole when the command\n"
    "                           succeeds and stays as it was when it fails; a\n"
    "                           file this process holds open for writing (such\n"
    "                           as /dev/stdout) is written through it instead\n"
    "  --no-newline             no newline after the result\n";
// ...and of the commands that read a text.
const char kTrimNewlineHelp[] =
    "  --trim-newline           one line break (LF or CRLF) at the end of the\n"
    "                           text is no part of it\n";
const char kHelpHelp[] =
    "  -h, --help               this help\n";
// clang-format on

// The tool's side of each export that has a command: its work and its
// texts. The command's name, and whether it takes a key, are the export's
// row's (plugin/export_list.h); the overview lists them in this order.
struct ExportCommand {
  const char *export_name;
  int (*run)(const CommandLine &);
  const char
      *summary; // its overview line after "  COMMAND [INPUT]", %s the export
  const char *help;
  bool takes_text; // --trim-newline applies
};

constexpr ExportCommand kExportCommands[] = {
    {"AES_ECB_128_Encrypt", vornelix::cli::Encrypt,
     "%s of a text (key from --key-file or\n"
     "                         VORNELIX_KEY)",
     kEncryptHelp, true},
    {"AES_ECB_128_Decrypt", vornelix::cli::Decrypt, "%s of a cipher text",
     kDecryptHelp, false},
    {"GbkToUtf8", vornelix::cli::GbkToUtf8Text, "what %s returns for a text",
     kGbkToUtf8Help, true},
    {"Utf8ToGbk", vornelix::cli::Utf8ToGbkText, "what %s returns for a text",
     kUtf8ToGbkHelp, true},
    {"UrlEncode", vornelix::cli::UrlEncodeText, "what %s returns for a text",
     kUrlEncodeHelp, true},
};

// Exactly the rows with a command have an entry above.
constexpr bool EveryRowsCommandHasItsWork() {
  size_t rows = 0;
  for (const vornelix::plugin::ExportFacts &facts :
       vornelix::plugin::kExportTable) {
    rows += facts.command[0] != '\0' ? 1 : 0;
  }
  for (const ExportCommand &command : kExportCommands) {
    const vornelix::plugin::ExportFacts *facts =
        vornelix::plugin::FindExportFacts(command.export_name);
    if (facts == nullptr || facts->command[0] == '\0') {
      return false;
    }
  }
  return rows == sizeof kExportCommands / sizeof kExportCommands[0];
}
static_assert(EveryRowsCommandHasItsWork(),
              "a row's command needs its work in kExportCommands, and only "
              "a row with a command has an entry there");

struct Command {
  std::string name;
  int (*run)(const CommandLine &);
  const char *help;
  bool takes_key;
  bool takes_text; // --trim-newline applies
  // After the help, for `call`: the exports' listing and the rest.
  const char *help_tail = nullptr;
};

// `call`, then each export's command.
std::vector<Command> Commands() {
  std::vector<Command> commands = {
      {"call", vornelix::cli::Call, kCallHelp, true, false, kCallHelpTail}};
  for (const ExportCommand &command : kExportCommands) {
    const vornelix::plugin::ExportFacts &facts =
        *vornelix::plugin::FindExportFacts(command.export_name);
    commands.push_back({facts.command, command.run, command.help,
                        facts.Count(vornelix::plugin::ValueKind::kKey) > 0,
                        command.takes_text});
  }
  return commands;
}

std::string Overview() {
  std::string overview = kOverview;
  for (const ExportCommand &command : kExportCommands) {
    std::string line = "  ";
    line += vornelix::plugin::FindExportFacts(command.export_name)->command;
    line += " [INPUT]";
    line.resize(25, ' ');
    const std::string summary = command.summary;
    const size_t name_at = summary.find("%s");
    line += summary.substr(0, name_at) + command.export_name +
            summary.substr(name_at + 2) + "\n";
    overview += line;
  }
  return overview + kOverviewTail;
}

// The largest --string-size taken. NSIS's own builds use 1024 and 8192; a
// build of its own may choose more, but no installer string is a megabyte,
// and `call` gives each node of its stand-in stack that many units.
constexpr long kMaxStringSize = 1L << 20;
static_assert(kMaxStringSize <= vornelix::plugin::kMaxStringSize,
              "more than the plug-in's frame accepts");

int32_t ParseStringSize(const std::string &text) {
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The value is not repeated: it may be a key typed in the wrong place.
  if (text.empty() || *end != '\0' || errno != 0 || value < 1 ||
      value > kMaxStringSize) {
    throw UsageError("--string-size takes a whole number from 1 to " +
                     std::to_string(kMaxStringSize) +
                     "; the value given is not one");
  }
  return static_cast<int32_t>(value);
}

// An option's name without its value: "--name" of "--name=VALUE", "-k" of
// "-kVALUE". A value may be a key typed where it does not belong, so no
// message repeats it.
std::string OptionName(const std::string &option) {
  if (option.compare(0, 2, "--") == 0) {
    return option.substr(0, option.find('='));
  }
  return option.substr(0, 2);
}

const char kKeysNotOnTheCommandLine[] =
    "keys are never taken on the command line, where every user of the "
    "machine can read them; use --key-file FILE or the environment variable "
    "VORNELIX_KEY";

bool IsKeyOption(const std::string &option) {
  static const char *const kNames[] = {
      "-k", "--key", "--password", "--pass", "--passphrase", "-K", "-p"};
  const std::string name = OptionName(option);
  for (const char *candidate : kNames) {
    if (name == candidate) {
      return true;
    }
  }
  return false;
}

// Reads the value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeOption(const std::string &name, int argc, char **argv, int *index,
                std::string *value) {
  const std::string argument = argv[*index];
  if (argument == name) {
    if (*index + 1 >= argc) {
      throw UsageError(name + " needs a value");
    }
    *value = argv[++*index];
    return true;
  }
  if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    *value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Returns false when --help was asked for.
bool Parse(const Command &command, int argc, char **argv, CommandLine *line) {
  line->command = command.name;
  const bool is_call = command.name == "call";
  bool options_done = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string value;
    if (options_done || argument == "-" || argument.empty() ||
        argument[0] != '-') {
      line->operands.push_back(argument);
      // For `call` everything after the export is an argument of it, so
      // that "-1" passes as a number.
      options_done = options_done || is_call;
      continue;
    }
    if (argument == "--") {
      options_done = true;
    } else if (argument == "--help" || argument == "-h") {
      return false;
    } else if (TakeOption("--string-size", argc, argv, &i, &value)) {
      line->string_size = ParseStringSize(value);
      line->string_size_given = true;
    } else if (command.name == "gbk-to-utf8" &&
               TakeOption("--code-page", argc, argv, &i, &value)) {
      if (value != "936") {
        throw UsageError("--code-page takes 936 only");
      }
      line->code_page_936 = true;
    } else if (command.takes_key &&
               TakeOption("--key-file", argc, argv, &i, &value)) {
      line->key_file = value;
      line->key_file_given = true;
    } else if (TakeOption("-o", argc, argv, &i, &value) ||
               TakeOption("--output", argc, argv, &i, &value)) {
      // An unset variable in `-o "$OUT"` would otherwise print the result,
      // perhaps a decrypted secret, into a log.
      if (value.empty()) {
        throw UsageError("-o names no file (the name is empty); leave -o "
                         "out to write to standard output");
      }
      line->output_file = value;
    } else if (argument == "--no-newline") {
      line->no_newline = true;
    } else if (command.takes_text && argument == "--trim-newline") {
      line->trim_newline = true;
    } else if (IsKeyOption(argument)) {
      throw UsageError(kKeysNotOnTheCommandLine);
    } else {
      throw UsageError("unknown option " + OptionName(argument));
    }
  }
  if (!is_call && line->operands.size() > 1) {
    throw UsageError("one INPUT at most, got " +
                     std::to_string(line->operands.size()));
  }
  return true;
}

int Run(int argc, char **argv) {
  if (argc < 2) {
    (void)std::fputs(Overview().c_str(), stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    (void)std::fputs(Overview().c_str(), stdout);
    return 0;
  }
  if (name == "--version") {
    (void)std::printf("vornelix %s\n", VORNELIX_BUILD_TEXT);
    return 0;
  }
  const std::vector<Command> commands = Commands();
  const Command *command = nullptr;
  for (const Command &candidate : commands) {
    if (name == candidate.name) {
      command = &candidate;
    }
  }
  if (command == nullptr) {
    // An option in a command's place may carry a key ("-kSECRET",
    // "--key=SECRET"): only its name is repeated.
    if (!name.empty() && name[0] == '-') {
      vornelix::cli::ReportError(
          IsKeyOption(name)
              ? std::string(kKeysNotOnTheCommandLine)
              : "unknown option " + OptionName(name) +
                    " where a command belongs (see 'vornelix --help')");
    } else {
      vornelix::cli::ReportError("unknown command \"" + name +
                                 "\" (see 'vornelix --help')");
    }
    return 2;
  }
  vornelix::cli::SetCommandName(command->name);
  try {
    CommandLine line;
    if (!Parse(*command, argc, argv, &line)) {
      (void)std::fputs(command->help, stdout);
      if (command->help_tail != nullptr) {
        (void)std::fputs(vornelix::cli::CallExportListing().c_str(), stdout);
        (void)std::fputs(command->help_tail, stdout);
      }
      (void)std::fputs(kCommonHelp, stdout);
      if (command->takes_text) {
        (void)std::fputs(kTrimNewlineHelp, stdout);
      }
      (void)std::fputs(kHelpHelp, stdout);
      return 0;
    }
    return command->run(line);
  } catch (const UsageError &error) {
    vornelix::cli::ReportError(std::string(error.what()) + "\n(see 'vornelix " +
                               command->name + " --help')");
    return 2;
  } catch (const vornelix::cli::Failure &error) {
    vornelix::cli::ReportError(error.what());
    return 1;
  } catch (const std::bad_alloc &) {
    vornelix::cli::ReportError("out of memory");
    return 1;
  }
}

} // namespace

int main(int argc, char **argv) {
  vornelix::cli::StartUp(&argc, &argv);
  const int status = Run(argc, argv);
  errno = 0;
  // The help and the version go through the C library's buffer: a write
  // that fails shows only when it is flushed.
  if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
    vornelix::cli::ReportError("cannot write to standard output: " +
                               vornelix::cli::LastWriteFailure());
    return 1;
  }
  return status;
}
