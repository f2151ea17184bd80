// The one kind of failure a run raises: it carries the error number and unwinds to the trap,
// which reads the step that was current when it was raised.
#pragma once

#include <exception>

#include "core/error_number.h"

namespace zelkam {

class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error) : error_(error) {}
  ErrorNumber error() const { return error_; }
  const char* what() const noexcept override { return "zelkam failure"; }

 private:
  ErrorNumber error_;
};

[[noreturn]] inline void Raise(ErrorNumber error) { throw Failure(error); }

}  // namespace zelkam
