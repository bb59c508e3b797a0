// Checks of why and where a routine refused, in either build of the
// library. The DLLs are built with VORNELIX_PLAIN_REFUSALS: where the
// system's code-page converter refuses, their converters do not search for
// the reason and the place (platform/windows/codepages.cpp), since the
// exports answer every refusal with "". The unit tests built as the DLLs
// are (the *_shipped programs under wine) see that definition and check
// there only that a refusal is reported as one and a success as a success;
// every other build checks the reason and the place exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "common/result.h"

namespace vornelix::test {

#if defined(VORNELIX_PLAIN_REFUSALS)
inline constexpr bool kReasonsReported = false;
#else
inline constexpr bool kReasonsReported = true;
#endif

// A position not checked: one that differs between the host and Windows.
inline constexpr size_t kAnyPosition = SIZE_MAX;

// EXPECT_TRUE(HasReason(result, error, position)): `error` at `position`
// where the build reports reasons; elsewhere a refusal exactly when `error`
// is one.
template <typename R>
::testing::AssertionResult HasReason(const R &result, Error error,
                                     size_t position = kAnyPosition) {
  const bool refused = result.error != Error::kNone;
  if (!kReasonsReported) {
    if (refused == (error != Error::kNone)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << (refused ? "refused, expected to succeed"
                       : "succeeded, expected a refusal");
  }
  if (result.error == error &&
      (position == kAnyPosition || result.position == position)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "error " << static_cast<int>(result.error) << " at "
         << result.position << ", expected error " << static_cast<int>(error)
         << " at " << position;
}

} // namespace vornelix::test
