// What a failed run tells whoever reads its standard error: a terminal after the error screen has
// cleared, or the log of a job that has no screen.
#pragma once

#include <string_view>

namespace zelkam {

class ErrorReport {
 public:
  ErrorReport() = default;
  ErrorReport(const ErrorReport&) = delete;
  ErrorReport& operator=(const ErrorReport&) = delete;
  virtual ~ErrorReport() = default;

  // One line of the error screen, as drawn (without its position).
  virtual void Line(std::string_view text) = 0;
  // A line that stays after the screen has cleared, written whether there is a screen or not:
  // the summary of a failure and what to do about it.
  virtual void Note(std::string_view text) = 0;
  // The report of a failure raised while the error trap itself was running.
  virtual void Fatal(std::string_view text) = 0;
};

}  // namespace zelkam
