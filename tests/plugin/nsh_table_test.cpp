// Vornelix.nsh against the export table: every export has its macro
// `${Vornelix_NAME} OUT ARG...` with the row's arguments by name in the
// row's order, clears the error flag, pushes them last first (so that the
// first ends on top), calls the export and pops the result with the row's
// argument count; and no macro calls an export the table does not know.
// The header's own macros (the checked forms, the key check, the file
// writer), which call the plug-in only through the exports' macros, have
// an !define of their own name each.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/export_table.h"

namespace vornelix::plugin {
namespace {

struct Macro {
  std::vector<std::string> parameters; // after OUT
  std::vector<std::string> body;       // trimmed lines
};

std::string Trim(const std::string &line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return "";
  }
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

std::string Upper(std::string text) {
  for (char &c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// The public macros, "Vornelix_NAME_" by NAME (parameters from the first,
// OUT for an export's), and the file's !defines.
struct Header {
  std::map<std::string, Macro> macros;
  std::vector<std::string> defines;
};

Header Read(const char *path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  Header header;
  Macro *open = nullptr;
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = Trim(raw);
    const std::vector<std::string> words = Words(line);
    if (words.empty() || line[0] == ';') {
      continue;
    }
    if (words[0] == "!macro" && words.size() >= 2) {
      const std::string &name = words[1];
      const std::string prefix = "Vornelix_";
      if (name.compare(0, prefix.size(), prefix) == 0 && name.back() == '_') {
        open = &header.macros[name.substr(prefix.size(),
                                          name.size() - prefix.size() - 1)];
        open->parameters.assign(words.begin() + 2, words.end());
      }
      continue;
    }
    if (words[0] == "!macroend") {
      open = nullptr;
      continue;
    }
    if (words[0] == "!define") {
      header.defines.push_back(line);
    }
    if (open != nullptr) {
      open->body.push_back(line);
    }
  }
  return header;
}

TEST(NshTableTest, EveryExportHasItsMacroWithTheRowsArguments) {
  const Header header = Read(VORNELIX_NSH_PATH);
  for (const ExportFacts &facts : kExportTable) {
    const auto found = header.macros.find(facts.name);
    ASSERT_NE(found, header.macros.end()) << "no macro for " << facts.name;
    const Macro &macro = found->second;

    std::vector<std::string> names{"OUT"};
    for (size_t i = 0; i < facts.pop_count; ++i) {
      names.push_back(Upper(facts.pops[i].name));
    }
    EXPECT_EQ(macro.parameters, names) << facts.name;

    // The Push lines after the flag is cleared, the call, and the result's
    // pop, in that order (a copy pushed before the flag is cleared is the
    // macro's own).
    std::vector<std::string> pushes;
    std::string call;
    std::string pop_result;
    for (const std::string &line : macro.body) {
      const std::vector<std::string> words = Words(line);
      if (words[0] == "ClearErrors" && call.empty()) {
        pushes.clear();
      } else if (words[0] == "Push" && call.empty()) {
        pushes.push_back(words.size() == 2 ? words[1] : line);
      } else if (words[0].compare(0, 10, "Vornelix::") == 0) {
        call = words[0];
      } else if (words.size() == 4 && words[0] == "!insertmacro" &&
                 words[1] == "_Vornelix_PopResult") {
        EXPECT_FALSE(call.empty()) << facts.name << ": pops before calling";
        pop_result = words[3];
      }
    }
    std::vector<std::string> expected_pushes;
    for (size_t i = names.size(); i > 1; --i) {
      expected_pushes.push_back("`${" + names[i - 1] + "}`");
    }
    EXPECT_EQ(pushes, expected_pushes) << facts.name;
    EXPECT_EQ(call, std::string("Vornelix::") + facts.name);
    EXPECT_EQ(pop_result, std::to_string(facts.pop_count)) << facts.name;
  }
}

// The plug-in call of a macro's own body, or "".
std::string CallIn(const Macro &macro) {
  for (const std::string &line : macro.body) {
    if (line.compare(0, 10, "Vornelix::") == 0) {
      return Words(line)[0].substr(10);
    }
  }
  return "";
}

TEST(NshTableTest, OnlyTheExportsMacrosCallThePlugin) {
  const Header header = Read(VORNELIX_NSH_PATH);
  size_t calling = 0;
  for (const auto &macro : header.macros) {
    const std::string call = CallIn(macro.second);
    if (!call.empty()) {
      ++calling;
      EXPECT_EQ(call, macro.first);
      EXPECT_NE(FindExportFacts(macro.first.c_str()), nullptr) << macro.first;
    }
  }
  EXPECT_EQ(calling, kExportCount);
}

TEST(NshTableTest, EveryMacroHasItsDefine) {
  const Header header = Read(VORNELIX_NSH_PATH);
  for (const auto &macro : header.macros) {
    const std::string define = "!define Vornelix_" + macro.first +
                               " \"!insertmacro Vornelix_" + macro.first +
                               "_\"";
    bool defined = false;
    for (const std::string &line : header.defines) {
      defined = defined || line == define;
    }
    EXPECT_TRUE(defined) << define;
  }
}

} // namespace
} // namespace vornelix::plugin
