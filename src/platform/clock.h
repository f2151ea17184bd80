// Time as the program counts it: clock ticks of 1/18.2 second, on a clock that never jumps.
#pragma once

namespace zelkam {

inline constexpr double kTicksPerSecond = 18.2;
inline constexpr double kSecondsPerTick = 1.0 / kTicksPerSecond;

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  // Seconds on the program's clock, advancing in whole ticks. Only differences matter: the
  // clock is monotonic, so a wait across midnight or a clock change lasts what it should.
  virtual double ClockSeconds() = 0;
  // Blocks for `seconds` of elapsed time (nothing for zero or less).
  virtual void Sleep(double seconds) = 0;
};

}  // namespace zelkam
