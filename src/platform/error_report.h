// A plain-text copy of the error screen's lines for whoever reads the run's log.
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
  // The report of a failure raised while the error trap itself was running.
  virtual void Fatal(std::string_view text) = 0;
};

}  // namespace zelkam
