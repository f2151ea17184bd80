// The speaker where there is none: each tone is silence that lasts exactly as long.
#pragma once

#include <span>

#include "platform/clock.h"
#include "platform/tone_sink.h"

namespace zelkam {

// Waits out each tone of `tones` on `clock` and calls `heard` as each one ends.
void PlayInSilence(Clock& clock, std::span<const Tone> tones, const ToneHeard& heard);

class TimedSilence final : public ToneSink {
 public:
  explicit TimedSilence(Clock& clock) : clock_(clock) {}
  void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) override {
    PlayInSilence(clock_, tones, heard);
  }

 private:
  Clock& clock_;
};

}  // namespace zelkam
