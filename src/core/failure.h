// The one kind of failure a run raises: it carries the error number and unwinds to the trap,
// which reads the step that was current when it was raised. Beside the number it carries what a
// person needs to act on it: the file it concerns, the reason in words and, where the layer that
// raised it knows better than the number and the file tell, what to do.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/error_number.h"

namespace zelkam {

// Which of the program's own conditions a failure is, for code that catches it and acts on that
// beyond the error number; most failures are kOther.
enum class FailureKind {
  kOther,
  kLineTooLong,  // a line read is over the text limit (error 5); its number may be unknown yet
};

class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error, std::string reason = {}, std::string file = {},
                   std::string advice = {}, FailureKind kind = FailureKind::kOther)
      : error_(error),
        kind_(kind),
        reason_(std::move(reason)),
        file_(std::move(file)),
        advice_(std::move(advice)) {}
  ErrorNumber error() const { return error_; }
  FailureKind kind() const { return kind_; }
  // Why, in words: the operating system's reason ("No space left on device") or the program's
  // ("line 1 is not a whole number (\"x3\")"); empty when only the number is known.
  const std::string& reason() const { return reason_; }
  // The file the failure concerns, named as the command line or the program names it; empty
  // when it concerns no file or the layer that raised it did not know the name.
  const std::string& file() const { return file_; }
  // What to do about it ("set TMPDIR to a larger file system, ..."), from a layer that knows
  // more than the number and the file tell; empty when the report of the failure decides.
  const std::string& advice() const { return advice_; }
  // For a layer that knows the name when the one below it did not: sets it once.
  void NameFileIfUnnamed(std::string_view file) {
    if (file_.empty()) file_ = file;
  }
  const char* what() const noexcept override { return "zelkam failure"; }

 private:
  ErrorNumber error_;
  FailureKind kind_;
  std::string reason_;
  std::string file_;
  std::string advice_;
};

[[noreturn]] inline void Raise(ErrorNumber error, std::string reason = {}, std::string file = {},
                               std::string advice = {}) {
  throw Failure(error, std::move(reason), std::move(file), std::move(advice));
}

}  // namespace zelkam
