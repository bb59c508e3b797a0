// `vornelix call`: one export called through a stand-in of the installer's
// stack, exactly as a script calls it, so the answer is the plug-in's own,
// refusals included: nothing here second-guesses the result.
#include <cstring>
#include <string>

#include "callers/exports_by_name.h"
#include "callers/installer_stack.h"
#include "commands.h"
#include "errors.h"
#include "io.h"
#include "plugin/export_table.h"
#include "plugin/exports.h"
#include "utf8.h"

namespace vornelix::cli {
namespace {

// An export that takes a key pops it last: a script pushes it first, below
// the text. The tool asks for it apart from the text (--key-file or
// VORNELIX_KEY), never on the command line.
constexpr bool TakesKey(const plugin::ExportFacts &facts) {
  return facts.pop_count > 0 &&
         facts.pops[facts.pop_count - 1].kind == plugin::ValueKind::kKey;
}

constexpr bool KeysComeLast() {
  for (const plugin::ExportFacts &facts : plugin::kExportTable) {
    if (facts.Count(plugin::ValueKind::kKey) > (TakesKey(facts) ? 1 : 0)) {
      return false;
    }
  }
  return true;
}
static_assert(KeysComeLast(), "a key that is not the last pop");

std::string ExportNames() {
  std::string names;
  for (const plugin::ExportFacts &facts : plugin::kExportTable) {
    names += names.empty() ? "" : ", ";
    names += facts.name;
  }
  return names;
}

// The export whose name is `name` but for ASCII letter case, or null.
const char *ExportMatchingButForCase(const std::string &name) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (const plugin::ExportFacts &facts : plugin::kExportTable) {
    const std::string candidate = facts.name;
    bool same = candidate.size() == name.size();
    for (size_t i = 0; same && i < name.size(); ++i) {
      same = lower(candidate[i]) == lower(name[i]);
    }
    if (same) {
      return facts.name;
    }
  }
  return nullptr;
}

} // namespace

std::string CallExportListing() {
  std::string listing;
  for (const plugin::ExportFacts &facts : plugin::kExportTable) {
    const size_t shown = facts.pop_count - (TakesKey(facts) ? 1 : 0);
    std::string line = std::string("  ") + facts.name;
    std::string closing;
    for (size_t i = 0; i < shown; ++i) {
      line += i == 0 ? " " : " [";
      closing += i == 0 ? "" : "]";
      for (const char *c = facts.pops[i].name; *c != '\0'; ++c) {
        line += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
      }
    }
    listing += line + closing + "\n";
  }
  return listing;
}

int Call(const CommandLine &line) {
  if (line.operands.empty()) {
    throw UsageError("no export named; the exports are " + ExportNames());
  }
  const std::string &name = line.operands[0];
  plugin::ExportFunction function = plugin::FindExport(name.c_str());
  if (function == nullptr) {
    // The name given is not repeated (it may be a key typed in the wrong
    // place); an export it matches but for letter case is.
    const char *near = ExportMatchingButForCase(name);
    throw UsageError(
        std::string("there is no export of the name given; ") +
        (near != nullptr
             ? std::string("the names are case-sensitive: ") + near + "?"
             : "the exports are " + ExportNames() +
                   " (the names are case-sensitive)"));
  }
  const plugin::ExportFacts &facts = *plugin::FindExportFacts(name.c_str());
  const bool takes_key = TakesKey(facts);
  const size_t argument_count = line.operands.size() - 1;
  if (takes_key && argument_count > facts.pop_count - 1) {
    throw UsageError(
        name + " takes its key from --key-file FILE or VORNELIX_KEY, never "
               "from the command line, where every user of the machine can "
               "read it; give only the text");
  }
  if (!takes_key && line.key_file_given) {
    throw UsageError(name + " takes no key");
  }
  RefuseOutputOverKey(line);
  bool key_given = false;
  const WideString key = takes_key ? LoadKey(line, &key_given) : WideString();
  if (takes_key && !key_given) {
    // As in a script that pushes no key, but seldom what was meant.
    Warn("no key (neither --key-file FILE nor VORNELIX_KEY): no key is "
         "pushed, and " +
         name + " returns its text unchanged");
  }

  plugin::InstallerStack stack(line.string_size);
  // The script's Push order: the last argument first, so that the first
  // one ends on top; the key lies below the text.
  if (key_given && !stack.Push(key)) {
    throw Failure("out of memory");
  }
  for (size_t i = line.operands.size() - 1; i >= 1; --i) {
    const WideString argument =
        DecodeUtf8(line.operands[i], "argument " + std::to_string(i));
    if (argument.size() >= static_cast<size_t>(line.string_size)) {
      Warn("argument " + std::to_string(i) + " is " +
           std::to_string(argument.size()) +
           " UTF-16 units long; the installer's Push keeps only the first " +
           std::to_string(line.string_size - 1));
    }
    if (!stack.Push(argument)) {
      throw Failure("out of memory");
    }
  }
  const size_t depth = stack.Depth();
  // A script that pushes more than the export pops leaves the rest on the
  // stack below the result.
  const size_t pops = facts.pop_count;

  stack.Call(function);
  if (stack.error_flag()) {
    throw Failure(
        name +
        " raised the installer's error flag: it could not get its work "
        "buffer of " +
        std::to_string(line.string_size) +
        " units, so it popped and pushed nothing");
  }
  const size_t left = depth > pops ? depth - pops : 0;
  if (stack.Depth() != left + 1) {
    throw Failure(name + " did not leave exactly one result on the stack");
  }
  // The result is already cut by the export's own push; no second cut.
  CommandLine uncut = line;
  uncut.string_size_given = false;
  WriteResult(uncut, stack.Pop());
  if (left > 0) {
    Warn(std::to_string(left) +
         " argument(s) left on the stack below the result: " + name + " pops " +
         std::to_string(pops));
  }
  return 0;
}

} // namespace vornelix::cli
