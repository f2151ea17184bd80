#include "linux/posix_stderr_report.h"

#include <unistd.h>

#include <string>

#include "linux/posix_io.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

void WriteLine(std::string_view text) {
  std::string line = LogText(text);
  line += '\n';
  WriteAll(STDERR_FILENO, line);  // nowhere left to report a failure of the report itself
}

}  // namespace

void StderrReport::Line(std::string_view text) {
  if (copy_lines_) WriteLine(text);
}

void StderrReport::Note(std::string_view text) { WriteLine(text); }

void StderrReport::Fatal(std::string_view text) { WriteLine(text); }

}  // namespace zelkam
