#include "linux/posix_stderr_report.h"

#include <unistd.h>

#include <string>

#include "linux/posix_io.h"

namespace zelkam {

void StderrReport::Line(std::string_view text) {
  if (copy_lines_) Write(text);
}

void StderrReport::Note(std::string_view text) { Write(text); }

void StderrReport::Fatal(std::string_view text) { Write(text); }

void StderrReport::Write(std::string_view text) {
  // Control bytes (from the command line) show as glyphs, so the log cannot steer a terminal
  // that displays it; all other bytes, a UTF-8 file name say, pass unchanged.
  if (!known_encoding_) known_encoding_ = encoding_();
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte)) {
      AppendGlyph(line, byte, *known_encoding_);
    } else {
      line += c;
    }
  }
  line += '\n';
  WriteAll(STDERR_FILENO, line);  // nowhere left to report a failure of the report itself
}

}  // namespace zelkam
