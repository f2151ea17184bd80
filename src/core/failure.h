// The one kind of failure a run raises: it carries the error number and unwinds to the trap,
// which reads the step that was current when it was raised. Beside the number it carries what a
// person needs to act on it: the file it concerns and the reason in words.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/error_number.h"

namespace zelkam {

class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error, std::string reason = {}, std::string file = {})
      : error_(error), reason_(std::move(reason)), file_(std::move(file)) {}
  ErrorNumber error() const { return error_; }
  // Why, in words: the operating system's reason ("No space left on device") or the program's
  // ("line 1 is not a whole number (\"x3\")"); empty when only the number is known.
  const std::string& reason() const { return reason_; }
  // The file the failure concerns, named as the command line or the program names it; empty
  // when it concerns no file or the layer that raised it did not know the name.
  const std::string& file() const { return file_; }
  // For a layer that knows the name when the one below it did not: sets it once.
  void NameFileIfUnnamed(std::string_view file) {
    if (file_.empty()) file_ = file;
  }
  const char* what() const noexcept override { return "zelkam failure"; }

 private:
  ErrorNumber error_;
  std::string reason_;
  std::string file_;
};

[[noreturn]] inline void Raise(ErrorNumber error, std::string reason = {}, std::string file = {}) {
  throw Failure(error, std::move(reason), std::move(file));
}

}  // namespace zelkam
