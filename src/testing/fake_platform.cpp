/*
 * Runs keys, tones and a sound device on one shared clock, which moves only when code here or a
 * test advances it. The device keeps no running play position: it works it out from the clock, the
 * time its stream started and the frames written. A stream needs Begin first, then writes with
 * waits between them, and plays once its threshold is reached or Start is called.
 */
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
  // A key exactly at the deadline does not end this pause and stays queued: with a pause of 2 s
  // from 10 and a key at 12, the full 2 s pass, and a pause begun at 12 ends at once.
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

void RecordingToneSink::PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) {
  patterns_.push_back(tones.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    tones_.push_back(tones[i]);
    // The clock moves before the callback, so `heard` sees the time at which the tone ends.
    clock_.Advance(tones[i].ticks * kSecondsPerTick);
    if (heard) heard(i);
  }
}

std::size_t FakeSampleDevice::Played() const {
  if (!started_) return 0;
  const double now = std::min(clock_.now(), stall_at_);
  // The small addend keeps a position that rounding left just under a whole frame from losing that
  // frame.
  const double position = std::floor((now - started_at_) * kRate + 1e-6);
  return static_cast<std::size_t>(std::clamp(position, 0.0, static_cast<double>(stream_written_)));
}

void FakeSampleDevice::StartNow() {
  started_ = true;
  started_at_ = clock_.now();
  start_fills_.push_back(stream_written_);
  start_times_.push_back(clock_.now());
}

bool FakeSampleDevice::Begin(std::size_t start_frames) {
  ++streams_;
  stream_written_ = 0;
  threshold_ = std::max<std::size_t>(start_frames, 1);
  started_ = false;
  return true;
}

std::optional<std::size_t> FakeSampleDevice::Write(std::span<const short> samples) {
  if (clock_.now() >= stall_at_) return 0;
  const std::size_t room = kBufferFrames - (stream_written_ - Played());
  const std::size_t taken = std::min(room, samples.size());
  if (taken == 0) return 0;
  // The half frame of slack keeps a write at the very moment the data runs out from counting as a
  // gap.
  if (started_ &&
      (clock_.now() - started_at_) * kRate > static_cast<double>(stream_written_) + 0.5) {
    ++gaps_;  // it ran dry, and starts again from the new samples
    // Puts the position at the old end of the data, before the new samples are added, so none of
    // them count as played. With 4800 frames started at 0 and a write at 0.15 s, the start moves
    // to 0.05 s.
    started_at_ = clock_.now() - static_cast<double>(stream_written_) / kRate;
  }
  written_.insert(written_.end(), samples.begin(), samples.begin() + static_cast<long>(taken));
  stream_written_ += taken;
  if (!started_ && stream_written_ >= threshold_) StartNow();
  return taken;
}

void FakeSampleDevice::Start() {
  if (!started_ && stream_written_ > 0) StartNow();
}

std::optional<long> FakeSampleDevice::FramesQueued() {
  return static_cast<long>(stream_written_ - Played());
}

void FakeSampleDevice::Wait(double seconds) {
  const std::size_t queued = stream_written_ - Played();
  // Time until a quarter of the buffer is free: a full one has 4800 - 3600 = 1200 frames to play,
  // 25 ms. With that room already there, a playing stream's wait takes no time; one not started or
  // stalled waits in full.
  const double until_room =
      static_cast<double>(queued) - static_cast<double>(kBufferFrames - kRoomFrames);
  if (!started_ || clock_.now() >= stall_at_ || until_room / kRate >= seconds) {
    clock_.Advance(seconds);
  } else if (until_room > 0) {
    clock_.Advance(until_room / kRate);
  }
}

FakePlatform::FakePlatform() : platform{files, console, keyboard, clock, tones, report} {}

namespace {

std::unique_ptr<FakeSampleDevice> NewDevice(FakeClock& clock, FakeSampleDevice*& device) {
  auto owned = std::make_unique<FakeSampleDevice>(clock);
  device = owned.get();
  return owned;
}

}  // namespace

// `fake` is declared before `tones`, so its clock exists when the device is made. `device` has no
// initializer of its own, so the pointer set while `tones` is built stays.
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
