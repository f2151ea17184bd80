// The program's clock on Linux: CLOCK_MONOTONIC, counted in ticks of 1/18.2 s.
#pragma once

#include "services/clock.h"

namespace zelkam {

class PosixClock final : public Clock {
 public:
  PosixClock();
  // Seconds since midnight when the run started, plus the monotonic time since, in whole ticks.
  double ClockSeconds() override;
  void Sleep(double seconds) override;

 private:
  double origin_seconds_;    // seconds since local midnight at the start
  double origin_monotonic_;  // the monotonic clock at the start
};

}  // namespace zelkam
