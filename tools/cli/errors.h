// How the tool's commands fail: a Failure is something wrong with the input
// or the system (exit status 1), a UsageError something wrong with the
// command line (exit status 2). main() prints either as one line on
// standard error.
#pragma once

#include <stdexcept>
#include <string>

namespace vornelix::cli {

struct Failure : std::runtime_error {
  explicit Failure(const std::string &message) : std::runtime_error(message) {}
};

struct UsageError : std::runtime_error {
  explicit UsageError(const std::string &message)
      : std::runtime_error(message) {}
};

} // namespace vornelix::cli
