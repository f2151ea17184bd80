/*
 * Sleeps through a pattern tone by tone, ignoring pitch.
 */
#include "platform/timed_silence.h"

namespace zelkam {

void PlayInSilence(Clock& clock, std::span<const Tone> tones, const ToneHeard& heard) {
  for (std::size_t i = 0; i < tones.size(); ++i) {
    clock.Sleep(tones[i].ticks * kSecondsPerTick);
    // Calling an empty std::function would throw.
    if (heard) heard(i);
  }
}

}  // namespace zelkam
