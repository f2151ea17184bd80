// What a failed run tells standard error: the error screen's lines when there is no screen (a
// pipe, cron, a service), so that the job's log shows the failure; the summary and the advice
// after the screen, always; and the report of a failure inside the error trap.
#pragma once

#include "platform/error_report.h"

namespace zelkam {

class StderrReport final : public ErrorReport {
 public:
  // `copy_lines`: whether Line writes at all (Note and Fatal always do). Every line is written
  // as LogText makes it: C0 and C1 controls and ill-formed UTF-8 as "\xNN" escapes, whatever
  // the locale, so that neither a log nor a terminal ever receives a control byte from it.
  explicit StderrReport(bool copy_lines) : copy_lines_(copy_lines) {}
  void Line(std::string_view text) override;
  void Note(std::string_view text) override;
  void Fatal(std::string_view text) override;

 private:
  bool copy_lines_;
};

}  // namespace zelkam
