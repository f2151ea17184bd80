#include "linux/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "linux/posix_terminal.h"

namespace zelkam {
namespace {

constexpr double kNanosecondsPerSecond = 1e9;

double MonotonicSeconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosecondsPerSecond;
}

double SecondsStopped() {
  return static_cast<double>(NanosecondsStopped()) / kNanosecondsPerSecond;
}

}  // namespace

PosixKeyboard::~PosixKeyboard() {
  LeaveKeyWatch();
  if (tty_ >= 0) ::close(tty_);
}

// A run in the background must not touch the terminal (it would be stopped for it).
bool PosixKeyboard::CanWatch() {
  if (tty_ == kNotOpened) tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return tty_ >= 0 && ::tcgetpgrp(tty_) == ::getpgrp();
}

bool PosixKeyboard::Pause(double seconds) {
  if (!CanWatch() || !EnterKeyWatch(tty_)) {
    clock_.Sleep(seconds);
    return false;
  }
  ::tcflush(tty_, TCIFLUSH);  // keys typed before the pause do not end it
  const bool pressed = WatchUntil(MonotonicSeconds() + seconds);
  LeaveKeyWatch();
  return pressed;
}

// Invariants of the loop: `deadline` is the pause's end on the monotonic clock, moved later by
// every stretch spent stopped (`stopped` is the total already added); `continued` is the number
// of continues already answered with `on_continue_`.
bool PosixKeyboard::WatchUntil(double deadline) {
  double stopped = SecondsStopped();
  int continued = TimesContinued();
  for (;;) {
    const double stopped_now = SecondsStopped();
    deadline += stopped_now - stopped;
    stopped = stopped_now;
    if (TimesContinued() != continued) {
      continued = TimesContinued();
      if (on_continue_) on_continue_();
    }
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    // Continued in the background, the terminal is not ours to read: the pause only waits.
    pollfd watch{InKeyWatch() ? tty_ : -1, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::ceil(left * 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;             // the deadline may have moved
    if ((watch.revents & POLLIN) == 0) {  // the terminal went away: wait out the rest
      LeaveKeyWatch();
      clock_.Sleep(deadline - MonotonicSeconds());
      return false;
    }
    char discard[64];
    while (::read(tty_, discard, sizeof discard) > 0) {
    }  // the key (all bytes of it) is used up here
    return true;
  }
}

}  // namespace zelkam
