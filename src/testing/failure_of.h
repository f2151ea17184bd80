// For tests: the failure that a piece of work raises.
#pragma once

#include <stdexcept>

#include "core/failure.h"

namespace zelkam::testing {

// The failure that `work` raises. When it raises none, throws std::logic_error, which fails the
// test that asked.
template <typename Work>
Failure FailureOf(Work work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure;
  }
  throw std::logic_error("no failure was raised");
}

}  // namespace zelkam::testing
