/*
 * Assembles the services of a run and hands them out as one Platform. The constructor tests
 * standard output once, and that answer picks the sink and, inverted, sets up the error report.
 * Everything lives in one heap block.
 */
#include "linux/posix_platform.h"

#include <unistd.h>

#include "linux/posix_clock.h"
#include "linux/posix_files.h"
#include "linux/posix_keyboard.h"
#include "linux/posix_stderr_report.h"
#include "linux/posix_terminal.h"
#include "linux/posix_terminal_sink.h"
#include "linux/screen_decision.h"
#include "linux/speaker.h"

namespace zelkam {
namespace {

std::unique_ptr<DisplaySink> MakeSink(bool has_screen) {
  if (has_screen) return std::make_unique<TerminalSink>(STDOUT_FILENO, LocaleGlyphEncoding());
  return std::make_unique<NullDisplaySink>();
}

}  // namespace

// Members are destroyed in reverse order: the guard goes last, after the screen is flushed.
struct PosixPlatform::Parts {
  // Initialisation follows the declaration order below, not this list: the sink must exist before
  // the console, and the clock before the keyboard and tones.
  explicit Parts(bool has_screen)
      : sink(MakeSink(has_screen)),
        console(*sink),
        keyboard(clock, [this] { console.Flush(); }),  // after a stop, the screen again
        tones(OpenSpeaker(clock)),
        report(!has_screen),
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

// The keyboard's callback captures the address of Parts, which therefore must not move.
PosixPlatform::PosixPlatform() : parts_(std::make_unique<Parts>(IsScreen(STDOUT_FILENO))) {}

PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return parts_->platform; }

}  // namespace zelkam
