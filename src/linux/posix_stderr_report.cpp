#include "linux/posix_stderr_report.h"

#include <unistd.h>

#include <string>

#include "linux/posix_file_advice.h"
#include "linux/posix_io.h"
#include "linux/posix_terminal.h"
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

// These lines come after the show or stop it: in the screen's colours (the logo's yellow) they
// would look like part of it. Nothing is drawn after them.
void StderrReport::ColoursBack() {
  if (colours_back_) return;
  ResetScreenColours();
  colours_back_ = true;
}

void StderrReport::Note(std::string_view text) {
  ColoursBack();
  WriteLine(text);
}

void StderrReport::Fatal(std::string_view text) {
  ColoursBack();
  WriteLine(text);
}

std::string StderrReport::AccessAdvice(std::string_view name, FileAccess access) {
  return zelkam::AccessAdvice(name, access);
}

std::string StderrReport::SpaceAdvice(std::string_view name) { return zelkam::SpaceAdvice(name); }

}  // namespace zelkam
