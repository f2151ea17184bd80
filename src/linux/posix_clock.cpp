#include "linux/posix_clock.h"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace zelkam {
namespace {

double Monotonic() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsSinceMidnight() {
  const time_t now = ::time(nullptr);
  tm local;
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

}  // namespace

// The time of day is read at the first reading, not at start-up: a run that never looks at the
// clock never loads the time zone.
double PosixClock::ClockSeconds() {
  if (!started_) {
    origin_seconds_ = SecondsSinceMidnight();
    origin_monotonic_ = Monotonic();
    started_ = true;
  }
  const double ticks =
      std::floor((origin_seconds_ + Monotonic() - origin_monotonic_) * kTicksPerSecond);
  return ticks / kTicksPerSecond;
}

void PosixClock::Sleep(double seconds) {
  if (!(seconds > 0)) return;
  const double until = Monotonic() + seconds;
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(until);
  deadline.tv_nsec = static_cast<long>((until - static_cast<double>(deadline.tv_sec)) * 1e9);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace zelkam
