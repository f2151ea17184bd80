#include "linux/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "linux/posix_terminal.h"

namespace zelkam {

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

  using SteadyClock = std::chrono::steady_clock;
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(seconds));
  bool pressed = false;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) break;
    pollfd watch{tty_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((watch.revents & POLLIN) == 0) {  // the terminal went away: wait out the rest
      LeaveKeyWatch();
      clock_.Sleep(std::chrono::duration<double>(deadline - SteadyClock::now()).count());
      return false;
    }
    char discard[64];
    while (::read(tty_, discard, sizeof discard) > 0) {
    }  // the key (all bytes of it) is used up here
    pressed = true;
    break;
  }
  LeaveKeyWatch();
  return pressed;
}

}  // namespace zelkam
