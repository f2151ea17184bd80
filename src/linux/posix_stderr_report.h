// The error screen's lines on standard error, for runs whose standard output is not a terminal
// (a pipe, cron, a service): the job's log then shows the failure.
#pragma once

#include <optional>

#include "console/cp437.h"
#include "platform/error_report.h"

namespace zelkam {

class StderrReport final : public ErrorReport {
 public:
  // `copy_lines`: whether Line writes at all (Fatal always does). `encoding` tells how glyphs
  // are shown; it is asked once, at the first line written, since asking the locale costs.
  StderrReport(bool copy_lines, GlyphEncoding (*encoding)())
      : copy_lines_(copy_lines), encoding_(encoding) {}
  void Line(std::string_view text) override;
  void Note(std::string_view text) override;
  void Fatal(std::string_view text) override;

 private:
  void Write(std::string_view text);

  bool copy_lines_;
  GlyphEncoding (*encoding_)();
  std::optional<GlyphEncoding> known_encoding_;
};

}  // namespace zelkam
