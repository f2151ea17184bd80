// The program's clock on Linux: CLOCK_MONOTONIC, counted in ticks of 1/18.2 s.
#pragma once

#include "platform/clock.h"

namespace zelkam {

class PosixClock final : public Clock {
 public:
  // Seconds since midnight at the first reading, plus the monotonic time since, in whole ticks.
  double ClockSeconds() override;
  void Sleep(double seconds) override;

 private:
  bool started_ = false;
  double origin_seconds_ = 0;    // seconds since local midnight at the first reading
  double origin_monotonic_ = 0;  // the monotonic clock then
};

}  // namespace zelkam
