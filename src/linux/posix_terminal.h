// Everything the program changes about the terminal, and its undoing on every way out: normal
// exit, the error paths, and SIGINT, SIGTERM and SIGHUP (which then end the run with exit
// status 128 + the signal's number).
#pragma once

namespace zelkam {

// Installs the handlers for the three signals. The handlers only restore and _exit.
void InstallTerminalSignalHandlers();

// Puts the terminal on `fd` into non-canonical, no-echo mode, remembering how it was.
// Returns false when the terminal cannot be changed.
bool EnterKeyWatch(int fd);
// Puts the terminal back as EnterKeyWatch found it. Safe to call twice.
void LeaveKeyWatch();

// The screen on `fd` was drawn on: at the end its colours go back to the terminal's own.
void NoteScreenInUse(int fd);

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
