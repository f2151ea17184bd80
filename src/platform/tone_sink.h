// The speaker: one tone at a time.
#pragma once

namespace zelkam {

class ToneSink {
 public:
  ToneSink() = default;
  ToneSink(const ToneSink&) = delete;
  ToneSink& operator=(const ToneSink&) = delete;
  virtual ~ToneSink() = default;

  // Sounds `hertz` for `ticks` clock ticks (fractions allowed) and returns when it has finished,
  // so that a series of calls plays as one continuous pattern.
  virtual void PlayTone(double hertz, double ticks) = 0;
  // Returns when everything played so far has been heard.
  virtual void Drain() = 0;
};

}  // namespace zelkam
