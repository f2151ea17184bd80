// The speaker where there is none: each tone is silence that lasts exactly as long.
#pragma once

#include "platform/clock.h"
#include "platform/tone_sink.h"

namespace zelkam {

class TimedSilence final : public ToneSink {
 public:
  explicit TimedSilence(Clock& clock) : clock_(clock) {}
  void PlayTone(double hertz, double ticks) override;
  void Drain() override {}

 private:
  Clock& clock_;
};

}  // namespace zelkam
