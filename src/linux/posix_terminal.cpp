#include "linux/posix_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "core/exit_status.h"

namespace zelkam {
namespace {

// Shared with the signal handlers, hence plain static storage.
struct termios saved_termios;
volatile sig_atomic_t key_watch_fd = -1;  // >= 0 while the terminal is in key-watch mode
volatile sig_atomic_t screen_fd = -1;     // >= 0 once the screen was drawn on

constexpr char kResetColours[] = "\x1b[0m";  // SGR 0: the terminal's own colours again

constexpr std::array<int, 3> kRestoringSignals{SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal_number) {
  RestoreTerminal();
  ::_exit(kExitSignalBase + signal_number);
}

}  // namespace

void InstallTerminalSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kRestoringSignals) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : kRestoringSignals) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

bool EnterKeyWatch(int fd) {
  struct termios original;
  if (::tcgetattr(fd, &original) != 0) return false;
  struct termios watching = original;
  watching.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  watching.c_cc[VMIN] = 0;
  watching.c_cc[VTIME] = 0;
  saved_termios = original;
  key_watch_fd = fd;
  if (::tcsetattr(fd, TCSANOW, &watching) != 0) {
    key_watch_fd = -1;
    return false;
  }
  return true;
}

void LeaveKeyWatch() {
  const int fd = key_watch_fd;
  if (fd < 0) return;
  ::tcsetattr(fd, TCSANOW, &saved_termios);
  key_watch_fd = -1;
}

void NoteScreenInUse(int fd) { screen_fd = fd; }

void RestoreTerminal() {
  LeaveKeyWatch();
  const int fd = screen_fd;
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(fd, kResetColours, sizeof kResetColours - 1);
    screen_fd = -1;
  }
}

}  // namespace zelkam
