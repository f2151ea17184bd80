#include "platform/paced_tone_sink.h"

#include <algorithm>
#include <cmath>

#include "platform/square_wave.h"

namespace zelkam {
namespace {

// A device whose position stops moving (a stalled server, say) holds a tone no longer than the
// tone itself plus this.
constexpr double kLongestStall = 0.25;
// A device whose position moves in steps is not asked again sooner than this.
constexpr double kShortestSleep = 0.001;

}  // namespace

void PacedToneSink::PlayTone(double hertz, double ticks) {
  const unsigned rate = device_->Rate();
  const double exact = ticks * kSecondsPerTick * rate + carry_;
  const auto frames = static_cast<std::size_t>(std::floor(exact));
  carry_ = exact - static_cast<double>(frames);
  device_->Write(BandLimitedSquareWave(hertz, frames, rate, kAmplitude));
  WaitUntilHeard(static_cast<double>(frames) / rate);
}

// Sleeps for what is queued beyond the allowance, then asks the device again: its clock, not
// ours, says when the tone has been heard.
void PacedToneSink::WaitUntilHeard(double tone_seconds) {
  const unsigned rate = device_->Rate();
  const auto allowance = static_cast<long>(kHeardSeconds * rate);
  double slept = 0;
  for (std::optional<long> queued = device_->FramesQueued(); queued && *queued > allowance;
       queued = device_->FramesQueued()) {
    if (slept > tone_seconds + kLongestStall) return;
    const double seconds =
        std::max(static_cast<double>(*queued - allowance) / rate, kShortestSleep);
    clock_.Sleep(seconds);
    slept += seconds;
  }
}

}  // namespace zelkam
