#include "platform/paced_tone_sink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/square_wave.h"
#include "platform/timed_silence.h"

namespace zelkam {
namespace {

// The loop never waits less than this (a position that moves in steps is not asked in a spin).
constexpr double kShortestWait = 0.001;

}  // namespace

// A pattern as the device gets it: the samples of all its tones, and where each tone ends.
struct PacedToneSink::Rendered {
  std::vector<short> samples;
  std::vector<std::size_t> ends;
};

PacedToneSink::Rendered PacedToneSink::Render(std::span<const Tone> tones) {
  const unsigned rate = device_->Rate();
  Rendered pattern;
  pattern.samples.assign(static_cast<std::size_t>(kLeadInSeconds * rate), 0);
  for (const Tone& tone : tones) {
    const double exact = tone.ticks * kSecondsPerTick * rate + carry_;
    const auto frames = static_cast<std::size_t>(std::floor(exact));
    carry_ = exact - static_cast<double>(frames);
    const std::vector<short> wave = BandLimitedSquareWave(tone.hertz, frames, rate, kAmplitude);
    pattern.samples.insert(pattern.samples.end(), wave.begin(), wave.end());
    pattern.ends.push_back(pattern.samples.size());
  }
  pattern.samples.resize(pattern.samples.size() + static_cast<std::size_t>(kTailSeconds * rate));
  return pattern;
}

void PacedToneSink::PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) {
  if (tones.empty()) return;
  if (given_up_) return PlayInSilence(clock_, tones, heard);
  const Rendered pattern = Render(tones);
  std::size_t next = 0;  // the first tone not yet reported heard
  if (Stream(pattern, heard, next)) {
    device_->End();
    return;
  }
  given_up_ = true;
  device_->Abandon();
  // The pattern's time is up: what is left of it is reported at once.
  for (; next < tones.size(); ++next) {
    if (heard) heard(next);
  }
}

// Invariants of the loop: `written` frames of the pattern are on the device, of which
// written - queued have been heard; every tone that ends at or before that point has been
// reported, and `next` is the first that has not. The loop ends once all have been reported and
// the stream has settled, or when the device is given up.
bool PacedToneSink::Stream(const Rendered& pattern, const ToneHeard& heard, std::size_t& next) {
  const std::size_t total = pattern.samples.size();
  const double rate = device_->Rate();
  // The clock shows whole ticks, so the allowance holds to within a tick either way.
  const double deadline =
      clock_.ClockSeconds() + static_cast<double>(pattern.ends.back()) / rate + kGiveUpAfter;
  if (!device_->Begin(std::min(total, device_->BufferFrames()))) return false;
  const std::span<const short> samples(pattern.samples);
  const std::size_t settled =
      std::min(total, pattern.ends.back() + static_cast<std::size_t>(kSettleSeconds * rate));
  std::size_t written = 0;
  for (;;) {
    if (written < total) {
      const std::optional<std::size_t> taken = device_->Write(samples.subspan(written));
      if (!taken) return false;
      written += *taken;
      if (written == total) device_->Start();  // a pattern shorter than the buffer plays too
    }
    const std::optional<long> queued = device_->FramesQueued();
    if (!queued) return false;
    const auto heard_to = static_cast<std::size_t>(
        std::clamp(static_cast<long>(written) - *queued, 0L, static_cast<long>(written)));
    for (; next < pattern.ends.size() && pattern.ends[next] <= heard_to; ++next) {
      if (heard) heard(next);
    }
    // Waiting for the next tone's end, or once all are heard for the stream to settle.
    const std::size_t target = next < pattern.ends.size() ? pattern.ends[next] : settled;
    if (heard_to >= target) return true;
    if (clock_.ClockSeconds() >= deadline) return false;
    const double until_next = static_cast<double>(target - heard_to) / rate;
    const double wait = std::clamp(until_next, kShortestWait, kLongestWait);
    if (written < total) {
      device_->Wait(wait);
    } else {
      clock_.Sleep(wait);
    }
  }
}

}  // namespace zelkam
