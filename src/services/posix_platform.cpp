/*
 * Builds the services of a run inside one heap-allocated Parts and hands out a Platform of
 * references into it. The references stay valid only while the PosixPlatform lives.
 */
#include "services/posix_platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "services/posix_clock.h"
#include "services/posix_files.h"
#include "services/posix_keyboard.h"
#include "services/speaker.h"
#include "services/stderr_report.h"
#include "services/terminal.h"
#include "services/terminal_sink.h"

namespace zelkam {
namespace {

// setlocale has to come first: until then the program runs in the "C" locale and nl_langinfo
// reports that codeset. A codeset not spelled exactly "UTF-8" gives raw glyphs.
GlyphEncoding LocaleEncoding() {
  std::setlocale(LC_ALL, "");
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0 ? GlyphEncoding::kUtf8
                                                           : GlyphEncoding::kRaw;
}

std::unique_ptr<DisplaySink> MakeSink(bool on_terminal, GlyphEncoding encoding) {
  if (on_terminal) return std::make_unique<TerminalSink>(STDOUT_FILENO, encoding);
  return std::make_unique<NullDisplaySink>();
}

}  // namespace

// Members are destroyed in reverse order: the guard goes last, after the screen is flushed.
struct PosixPlatform::Parts {
  Parts(bool on_terminal, GlyphEncoding encoding)
      : sink(MakeSink(on_terminal, encoding)),
        console(*sink),
        keyboard(clock),
        tones(OpenSpeaker(clock)),
        report(!on_terminal, encoding),
        platform{files, console, keyboard, clock, *tones, report} {}

  TerminalGuard guard;
  std::unique_ptr<DisplaySink> sink;
  Console console;
  // Declared before keyboard and tones, which are constructed with a reference to it and are
  // destroyed before it.
  PosixClock clock;
  PosixKeyboard keyboard;
  PosixFiles files;
  std::unique_ptr<ToneSink> tones;
  StderrReport report;
  Platform platform;
};

PosixPlatform::PosixPlatform()
    : parts_(std::make_unique<Parts>(::isatty(STDOUT_FILENO) == 1, LocaleEncoding())) {}

// Defaulted here because unique_ptr needs the complete Parts to delete it.
PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return parts_->platform; }

}  // namespace zelkam
