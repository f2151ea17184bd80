#include "linux/screen_decision.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <string>

#include "linux/terminfo.h"

namespace zelkam {
namespace {

constexpr std::string_view kDumbTerminal = "dumb";

// The names glibc and other C libraries give the C/POSIX locale's character set.
constexpr std::array<std::string_view, 3> kAsciiCodesets{"ANSI_X3.4-1968", "ASCII", "US-ASCII"};
constexpr std::array<std::string_view, 2> kCp437Codesets{"IBM437", "CP437"};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

template <std::size_t N>
bool AnyOf(std::string_view codeset, const std::array<std::string_view, N>& names) {
  for (const std::string_view name : names) {
    if (SameName(codeset, name)) return true;
  }
  return false;
}

}  // namespace

bool IsScreen(int fd) { return IsScreen(::isatty(fd) == 1, std::getenv("TERM")); }

bool IsScreen(bool is_terminal, const char* term) {
  if (!is_terminal || term == nullptr || *term == '\0' || term == kDumbTerminal) return false;
  return TerminalCanPositionCursor(term, TerminfoDirectories()).value_or(true);
}

GlyphEncoding LocaleGlyphEncoding() {
  // Only the character type is taken from the environment: it is all the program asks of the
  // locale (loading every category would cost a short run a dozen file reads).
  std::setlocale(LC_CTYPE, "");
  return GlyphEncodingFor(::nl_langinfo(CODESET));
}

GlyphEncoding GlyphEncodingFor(std::string_view codeset) {
  if (SameName(codeset, "UTF-8") || SameName(codeset, "UTF8") || AnyOf(codeset, kAsciiCodesets)) {
    return GlyphEncoding::kUtf8;
  }
  if (AnyOf(codeset, kCp437Codesets)) return GlyphEncoding::kRaw;
  return GlyphEncoding::kAscii;
}

}  // namespace zelkam
