#include "testing/fake_platform.h"

#include <algorithm>
#include <cmath>

namespace zelkam::testing {

double FakeClock::ClockSeconds() {
  // Whole ticks, as the real clock shows them; the epsilon keeps exact tick times on their tick.
  return std::floor(now_ * kTicksPerSecond + 1e-9) / kTicksPerSecond;
}

void FakeClock::Sleep(double seconds) {
  if (seconds > 0) now_ += seconds;
}

bool FakeKeyboard::Pause(double seconds) {
  const double start = clock_.now();
  const double deadline = start + seconds;
  // Keys pressed before the pause are used up without ending it.
  std::erase_if(keys_, [&](double at) { return at < start; });
  const auto key = std::min_element(keys_.begin(), keys_.end());
  const bool by_key = key != keys_.end() && *key < deadline;
  if (by_key) {
    clock_.Advance(*key - start);
    keys_.erase(key);
  } else {
    clock_.Advance(seconds);
  }
  pauses_.push_back({seconds, clock_.now() - start, by_key});
  return by_key;
}

void RecordingToneSink::PlayTone(double hertz, double ticks) {
  tones_.push_back({hertz, ticks});
  clock_.Advance(ticks * kSecondsPerTick);
}

FakePlatform::FakePlatform() : platform{files, console, keyboard, clock, tones, report} {}

}  // namespace zelkam::testing
