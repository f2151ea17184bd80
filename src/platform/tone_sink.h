// The speaker: patterns of tones, each played as one continuous stream.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace zelkam {

// One tone of a pattern: `hertz` for `ticks` clock ticks (fractions allowed).
struct Tone {
  double hertz;
  double ticks;
  bool operator==(const Tone&) const = default;
};

// Called with a tone's index once that tone has been heard to its end.
using ToneHeard = std::function<void(std::size_t)>;

class ToneSink {
 public:
  ToneSink() = default;
  ToneSink(const ToneSink&) = delete;
  ToneSink& operator=(const ToneSink&) = delete;
  virtual ~ToneSink() = default;

  // Plays `tones` one after the other with no gap between them, and calls `heard(i)` for each
  // tone, in order, as soon as it has been heard to its end: by the device's own clock where
  // there is a device, so that what the caller draws then appears with the sound. Returns after
  // the last call, when the whole pattern has been heard. Never waits much longer than the
  // pattern lasts: a device that falls behind is given up for silence (see PacedToneSink).
  virtual void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) = 0;
};

}  // namespace zelkam
