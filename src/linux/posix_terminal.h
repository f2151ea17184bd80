// Everything the program changes about the terminal, and its undoing on every way out: normal
// exit, the error paths, and the signals. SIGINT, SIGTERM and SIGHUP restore the terminal and end
// the run with exit status 128 + the signal's number. SIGQUIT and the crash signals (SIGSEGV,
// SIGBUS, SIGABRT, SIGFPE, SIGILL) restore it and then take the action they had before (the
// default: a core dump where enabled; a sanitizer's report), so the status is the signal's own.
// SIGTSTP restores it and stops; SIGCONT puts the show's no-echo mode and a pause's keyboard mode
// back, and the time spent stopped does not count against the pause. A signal ignored when the
// program started stays ignored.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>

namespace zelkam {

// The faults a processor raises in the thread that caused them. A thread that blocked one would
// be ended at the fault without the handler, and so without the terminal restored.
inline constexpr std::array<int, 4> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Installs the handlers. They do only async-signal-safe work: tcsetattr, write, sigaction,
// sigprocmask, raise, _exit; and each runs with SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP and
// SIGCONT blocked, so that none runs inside another.
void InstallTerminalSignalHandlers();

// Puts the terminal on `fd` into non-canonical, no-echo mode, remembering how it was.
// Returns false when the terminal cannot be changed.
bool EnterKeyWatch(int fd);
// Whether the terminal is in key-watch mode now: not while the program is stopped, nor after it
// was continued in the background (where it must not touch the terminal).
bool InKeyWatch();
// Puts the terminal back as EnterKeyWatch found it. Safe to call twice.
void LeaveKeyWatch();

// From the first drawing on the terminal `fd` to the end of the run, keys typed there are not
// echoed over the screen (echo only: the line mode stays as it is; a pause's key watch keeps its
// own mode and gives this one back). Only in the foreground, and only the first call counts.
// Undone at a stop and by RestoreTerminal, and done again after a continue in the foreground.
void HideTypedKeys(int fd);

// The screen on `fd` was drawn on: at the end, and at a stop, its colours go back to the
// terminal's own.
void NoteScreenInUse(int fd);

// A screen drawn on gets the terminal's own colours back (SGR 0), for text that follows the show;
// nothing without one. Async-signal-safe.
void ResetScreenColours();

// How often the program was continued after a stop (SIGCONT, or the end of a SIGTSTP that did
// not stop it), so that the screen can be drawn again after the shell used the terminal.
int TimesContinued();
// The time spent stopped by SIGTSTP so far, in nanoseconds of the monotonic clock.
std::int64_t NanosecondsStopped();

// Undoes every change above; async-signal-safe and safe to call twice.
void RestoreTerminal();

// Restores the terminal when it goes; the first member of the real platform.
class TerminalGuard {
 public:
  TerminalGuard() { InstallTerminalSignalHandlers(); }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
  ~TerminalGuard() { RestoreTerminal(); }
};

}  // namespace zelkam
