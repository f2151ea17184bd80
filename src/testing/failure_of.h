// For tests: the failure that a piece of work raises.
#pragma once

#include <gtest/gtest.h>

#include "core/failure.h"

namespace zelkam::testing {

// The failure that `work` raises; fails the test when it raises none.
template <typename Work>
Failure FailureOf(Work work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return Failure(ErrorNumber::kIllegalFunctionCall);
}

}  // namespace zelkam::testing
