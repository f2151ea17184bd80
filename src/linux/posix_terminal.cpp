#include "linux/posix_terminal.h"

#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "core/exit_status.h"

namespace zelkam {
namespace {

// Shared with the signal handlers, hence plain static storage. The main line changes the key
// watch only with the handled signals blocked (SignalsHeld), and every handler runs with them
// blocked too (HandledSignals in each action's sa_mask), so that no handler runs inside another
// one's change; only a crash signal can still come in between, and it merely restores.
// `saved_termios` is written only while `watch_applied` is 0, and `watch_applied` is 1 from
// before the terminal leaves that mode until after it is back in it: a restore at any moment
// writes the mode that was saved, or nothing.
//
// The show's own mode (no echo of typed keys, from the first drawing on) follows the same rules
// with `show_termios` and `echo_applied`, and encloses the pause's: the pause saves the terminal
// with echo off and gives it back so, and a restore undoes the pause's mode before the show's.
struct termios saved_termios;               // the terminal as the pause found it
struct termios show_termios;                // the terminal as the show found it
volatile sig_atomic_t echo_fd = -1;         // >= 0 once the show asked for no echo
volatile sig_atomic_t echo_applied = 0;     // 1 while the terminal is in the show's mode
volatile sig_atomic_t key_watch_fd = -1;    // >= 0 during a pause
volatile sig_atomic_t watch_applied = 0;    // 1 while the terminal is in the pause's mode
volatile sig_atomic_t screen_fd = -1;       // >= 0 once the screen was drawn on
volatile sig_atomic_t times_continued = 0;  // SIGCONTs received, and stops ended
std::atomic<std::int64_t> stopped_nanoseconds{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");

constexpr char kResetColours[] = "\x1b[0m";  // SGR 0: the terminal's own colours again

constexpr std::array<int, 3> kExitingSignals{SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 6> kPassedOnSignals{SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// The action each passed-on signal had before ours, to be taken after the terminal is restored.
std::array<struct sigaction, NSIG> previous_actions;

template <std::size_t N>
bool Contains(const std::array<int, N>& signals, int signal_number) {
  for (const int s : signals) {
    if (s == signal_number) return true;
  }
  return false;
}

std::int64_t MonotonicNanoseconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The signals whose handlers change the terminal or end the run: blocked while the main line
// changes the key watch, and while any handler runs.
sigset_t HandledSignals() {
  sigset_t handled;
  sigemptyset(&handled);
  for (const int s : kExitingSignals) sigaddset(&handled, s);
  for (const int s : {SIGQUIT, SIGTSTP, SIGCONT}) sigaddset(&handled, s);
  return handled;
}

// Blocks the handled signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t held = HandledSignals();
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Takes the terminal on `fd` into the pause's mode, remembering it as it is now.
bool ApplyKeyWatch(int fd) {
  struct termios now;
  if (::tcgetattr(fd, &now) != 0) return false;
  struct termios watching = now;
  watching.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  watching.c_cc[VMIN] = 0;
  watching.c_cc[VTIME] = 0;
  saved_termios = now;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // saved before it may be restored
  watch_applied = 1;
  if (::tcsetattr(fd, TCSANOW, &watching) == 0) return true;
  watch_applied = 0;
  return false;
}

// Runs again from the start when a crash signal interrupts it, and writes the same mode.
void UndoKeyWatch() {
  if (watch_applied == 0) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ::tcsetattr(key_watch_fd, TCSANOW, &saved_termios);
  watch_applied = 0;
}

// Turns echo off on `fd`, remembering the terminal as it is now; only in the foreground (the
// background must not touch the terminal), and only when echo is on.
void ApplyNoEcho(int fd) {
  struct termios now;
  if (::tcgetpgrp(fd) != ::getpgrp() || ::tcgetattr(fd, &now) != 0 || (now.c_lflag & ECHO) == 0) {
    return;
  }
  struct termios quiet = now;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // echo only: the line mode stays as it is
  show_termios = now;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // saved before it may be restored
  echo_applied = 1;
  if (::tcsetattr(fd, TCSANOW, &quiet) != 0) echo_applied = 0;
}

void UndoNoEcho() {
  if (echo_applied == 0) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ::tcsetattr(echo_fd, TCSANOW, &show_termios);
  echo_applied = 0;
}

void ResumeNoEcho() {
  const int fd = echo_fd;
  if (fd >= 0 && echo_applied == 0) ApplyNoEcho(fd);
}

void ResetColours() {
  const int fd = screen_fd;
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(fd, kResetColours, sizeof kResetColours - 1);
  }
}

// After a stop: the pause's mode again, but only in the foreground (touching the terminal from
// the background would stop the program again).
void ResumeKeyWatch() {
  const int fd = key_watch_fd;
  if (fd < 0 || watch_applied != 0 || ::tcgetpgrp(fd) != ::getpgrp()) return;
  ApplyKeyWatch(fd);
}

void OnExitingSignal(int signal_number) {
  RestoreTerminal();
  ::_exit(kExitSignalBase + signal_number);
}

void OnPassedOnSignal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  RestoreTerminal();
  ::sigaction(signal_number, &previous_actions[static_cast<std::size_t>(signal_number)], nullptr);
  // A fault the processor raised comes again when the handler returns, now to the previous
  // action; any other signal (si_code <= 0: sent by kill or raise) is sent again. It is blocked
  // here, so it arrives as the handler returns.
  if (!Contains(kFaultSignals, signal_number) || info == nullptr || info->si_code <= 0) {
    ::raise(signal_number);
  }
  errno = saved_errno;
}

void OnStop(int);

struct sigaction StopAction() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  action.sa_flags = SA_RESTART;
  action.sa_mask = HandledSignals();
  return action;
}

void OnStop(int) {
  const int saved_errno = errno;
  UndoKeyWatch();  // the pause itself goes on after SIGCONT
  UndoNoEcho();
  ResetColours();
  const std::int64_t stopped_at = MonotonicNanoseconds();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t held;
  ::sigprocmask(SIG_UNBLOCK, &stop, &held);
  ::raise(SIGTSTP);                            // stopped here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &held, nullptr);  // the handled signals wait again
  const struct sigaction again = StopAction();
  ::sigaction(SIGTSTP, &again, nullptr);
  stopped_nanoseconds += MonotonicNanoseconds() - stopped_at;
  // Also where no stop happened (the kernel does not stop an orphaned process group): the
  // show's and the pause's modes again, and the screen, whose colours were reset, drawn again.
  ResumeNoEcho();
  ResumeKeyWatch();
  times_continued = times_continued + 1;
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  ResumeNoEcho();
  ResumeKeyWatch();
  times_continued = times_continued + 1;
  errno = saved_errno;
}

// Installs `action` for `signal_number`, unless the signal was ignored when the program started
// (a background job of a shell without job control ignores SIGINT and SIGQUIT, and so do we):
// then the ignoring is put back. One call both installs and tells what was there; the signals that
// may be kept ignored are among those blocked meanwhile (SignalsHeld), and one that came in
// between is discarded when the ignoring is put back (as POSIX has it), so it is never handled.
void Install(int signal_number, struct sigaction action, bool keep_ignored) {
  struct sigaction previous;
  ::sigaction(signal_number, &action, &previous);
  if (keep_ignored && previous.sa_handler == SIG_IGN) {
    ::sigaction(signal_number, &previous, nullptr);
    return;
  }
  previous_actions[static_cast<std::size_t>(signal_number)] = previous;
}

}  // namespace

void InstallTerminalSignalHandlers() {
  const SignalsHeld held;
  struct sigaction exiting {};
  exiting.sa_handler = OnExitingSignal;
  exiting.sa_mask = HandledSignals();
  for (const int s : kExitingSignals) Install(s, exiting, true);

  struct sigaction passed_on {};
  passed_on.sa_sigaction = OnPassedOnSignal;
  passed_on.sa_flags = SA_SIGINFO;
  passed_on.sa_mask = HandledSignals();
  for (const int s : kPassedOnSignals) Install(s, passed_on, s == SIGQUIT);

  Install(SIGTSTP, StopAction(), true);

  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  resume.sa_flags = SA_RESTART;
  resume.sa_mask = HandledSignals();
  Install(SIGCONT, resume, false);
}

bool EnterKeyWatch(int fd) {
  const SignalsHeld held;
  key_watch_fd = fd;
  if (ApplyKeyWatch(fd)) return true;
  key_watch_fd = -1;
  return false;
}

bool InKeyWatch() { return watch_applied != 0; }

void LeaveKeyWatch() {
  // Only the main line starts a key watch, and a handler never starts one that the main line has
  // not: without one there is nothing to undo, and no signal needs holding off.
  if (key_watch_fd < 0) return;
  const SignalsHeld held;
  UndoKeyWatch();
  key_watch_fd = -1;
}

void NoteScreenInUse(int fd) { screen_fd = fd; }

void HideTypedKeys(int fd) {
  if (echo_fd >= 0) return;  // asked once, for the whole show
  const SignalsHeld held;
  echo_fd = fd;
  ApplyNoEcho(fd);
}

void ResetScreenColours() { ResetColours(); }

int TimesContinued() { return times_continued; }

std::int64_t NanosecondsStopped() { return stopped_nanoseconds; }

void RestoreTerminal() {
  UndoKeyWatch();
  key_watch_fd = -1;
  UndoNoEcho();
  echo_fd = -1;
  ResetColours();
  screen_fd = -1;
}

}  // namespace zelkam
