// Switches the C run-time locale for one test and puts it back, for tests
// that show the encoding routines neither depend on nor change it.
#pragma once

#include <clocale>
#include <string>

namespace vornelix::test {

class LocaleSwitch {
public:
  // Selects the first of `names` the run time accepts; chosen() tells
  // whether any was.
  template <typename Names>
  explicit LocaleSwitch(const Names &names)
      : saved_(std::setlocale(LC_ALL, nullptr)) {
    for (const char *name : names) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        chosen_ = std::setlocale(LC_ALL, nullptr);
        return;
      }
    }
  }
  ~LocaleSwitch() { std::setlocale(LC_ALL, saved_.c_str()); }
  LocaleSwitch(const LocaleSwitch &) = delete;
  LocaleSwitch &operator=(const LocaleSwitch &) = delete;

  bool switched() const { return !chosen_.empty(); }
  const std::string &chosen() const { return chosen_; }

private:
  std::string saved_;
  std::string chosen_;
};

// Locales in which the run time's isalnum accepts bytes above 0x7F.
inline constexpr const char *kLatin1Locales[] = {
    "English_United States.1252", ".1252",
    "en_US.ISO-8859-1",           "en_US.iso88591",
    "de_DE.ISO-8859-1",           "fr_FR.ISO-8859-1"};

} // namespace vornelix::test
