// What a failed run tells standard error: the error screen's lines when there is no screen (a
// pipe, cron, a service), so that the job's log shows the failure; the lines that stay after the
// show, always; and the report of a failure inside the error trap. It also looks at the real
// file system for what a failure's advice needs (linux/posix_file_advice.h).
#pragma once

#include "platform/error_report.h"

namespace zelkam {

class StderrReport final : public ErrorReport {
 public:
  // `copy_lines`: whether Line writes at all (Note and Fatal always do). Every line is written
  // as LogText makes it: C0 and C1 controls and ill-formed UTF-8 as "\xNN" escapes, whatever
  // the locale, so that neither a log nor a terminal ever receives a control byte from it.
  // Before the first Note or Fatal line, a screen drawn on gets the terminal's own colours back.
  explicit StderrReport(bool copy_lines) : copy_lines_(copy_lines) {}
  void Line(std::string_view text) override;
  void Note(std::string_view text) override;
  void Fatal(std::string_view text) override;
  std::string AccessAdvice(std::string_view name, FileAccess access) override;
  std::string SpaceAdvice(std::string_view name) override;

 private:
  void ColoursBack();

  bool copy_lines_;
  bool colours_back_ = false;
};

}  // namespace zelkam
