#include "services/stderr_report.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace zelkam {

void StderrReport::Line(std::string_view text) {
  if (copy_lines_) Write(text);
}

void StderrReport::Fatal(std::string_view text) { Write(text); }

void StderrReport::Write(std::string_view text) {
  // Control bytes (from the command line) show as glyphs, so the log cannot steer a terminal
  // that displays it; all other bytes, a UTF-8 file name say, pass unchanged.
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      AppendGlyph(line, byte, encoding_);
    } else {
      line += c;
    }
  }
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace zelkam
