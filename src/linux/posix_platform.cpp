#include "linux/posix_platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "linux/posix_clock.h"
#include "linux/posix_files.h"
#include "linux/posix_keyboard.h"
#include "linux/posix_stderr_report.h"
#include "linux/posix_terminal.h"
#include "linux/posix_terminal_sink.h"
#include "linux/speaker.h"

namespace zelkam {
namespace {

// Only the character type is taken from the environment: it is all the program asks of the
// locale (loading every category would cost a short run a dozen file reads).
GlyphEncoding LocaleEncoding() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0 ? GlyphEncoding::kUtf8
                                                           : GlyphEncoding::kRaw;
}

std::unique_ptr<DisplaySink> MakeSink(bool on_terminal) {
  if (on_terminal) return std::make_unique<TerminalSink>(STDOUT_FILENO, LocaleEncoding());
  return std::make_unique<NullDisplaySink>();
}

}  // namespace

// Members are destroyed in reverse order: the guard goes last, after the screen is flushed.
struct PosixPlatform::Parts {
  explicit Parts(bool on_terminal)
      : sink(MakeSink(on_terminal)),
        console(*sink),
        keyboard(clock),
        tones(OpenSpeaker(clock)),
        report(!on_terminal, LocaleEncoding),
        platform{files, console, keyboard, clock, *tones, report} {}

  TerminalGuard guard;
  std::unique_ptr<DisplaySink> sink;
  Console console;
  PosixClock clock;
  PosixKeyboard keyboard;
  PosixFiles files;
  std::unique_ptr<ToneSink> tones;
  StderrReport report;
  Platform platform;
};

PosixPlatform::PosixPlatform() : parts_(std::make_unique<Parts>(::isatty(STDOUT_FILENO) == 1)) {}

PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return parts_->platform; }

}  // namespace zelkam
