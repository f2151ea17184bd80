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

long FakeSampleDevice::Played() const {
  if (started_ < 0) return 0;
  const auto position = static_cast<long>(std::floor((clock_.now() - started_) * kRate + 1e-6));
  return std::min(position, static_cast<long>(written_.size()));
}

void FakeSampleDevice::Write(const std::vector<short>& samples) {
  if (started_ < 0) {
    started_ = clock_.now();
  } else if (Played() >= static_cast<long>(written_.size())) {
    ++gaps_;
    // The device starts again from the new samples.
    started_ = clock_.now() - static_cast<double>(written_.size()) / kRate;
  }
  written_.insert(written_.end(), samples.begin(), samples.end());
}

std::optional<long> FakeSampleDevice::FramesQueued() {
  return static_cast<long>(written_.size()) - Played();
}

void FakeSampleDevice::Drain() {
  if (const auto queued = FramesQueued()) clock_.Advance(static_cast<double>(*queued) / kRate);
}

FakePlatform::FakePlatform() : platform{files, console, keyboard, clock, tones, report} {}

namespace {

std::unique_ptr<FakeSampleDevice> NewDevice(FakeClock& clock, FakeSampleDevice*& device) {
  auto owned = std::make_unique<FakeSampleDevice>(clock);
  device = owned.get();
  return owned;
}

}  // namespace

PacedFakePlatform::PacedFakePlatform()
    : tones(NewDevice(fake.clock, device), fake.clock), platform{fake.files,    fake.console,
                                                                 fake.keyboard, fake.clock,
                                                                 tones,         fake.report} {}

std::string RecordingReport::AccessAdvice(std::string_view name, FileAccess access) {
  const char* what = access == FileAccess::kRead    ? "read"
                     : access == FileAccess::kList  ? "list"
                     : access == FileAccess::kWrite ? "write"
                                                    : "create";
  const std::string where = access == FileAccess::kList ? "the directory of " : "";
  return "user tester needs " + std::string(what) + " access to " + where + std::string(name);
}

std::string RecordingReport::SpaceAdvice(std::string_view name) {
  return "free some space on the file system of " + std::string(name);
}

}  // namespace zelkam::testing
