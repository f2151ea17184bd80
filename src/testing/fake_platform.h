// Fakes of the platform services that behave like the real ones and record what happened.
// The clock advances instantly: waiting, tones and pauses move it forward, nothing sleeps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/keyboard.h"
#include "platform/paced_tone_sink.h"
#include "platform/platform.h"
#include "platform/tone_sink.h"
#include "testing/fake_files.h"

namespace zelkam::testing {

class FakeClock final : public Clock {
 public:
  double ClockSeconds() override;
  void Sleep(double seconds) override;
  double now() const { return now_; }  // the exact time, between ticks too
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

class FakeKeyboard final : public Keyboard {
 public:
  struct PauseRecord {
    double requested;  // seconds asked for
    double waited;     // seconds it lasted
    bool ended_by_key;
  };

  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}
  // A key is pressed when the clock shows `at` seconds.
  void PressKeyAt(double at) { keys_.push_back(at); }
  bool Pause(double seconds) override;
  const std::vector<PauseRecord>& pauses() const { return pauses_; }

 private:
  FakeClock& clock_;
  std::vector<double> keys_;
  std::vector<PauseRecord> pauses_;
};

class RecordingToneSink final : public ToneSink {
 public:
  struct Tone {
    double hertz;
    double ticks;
    bool operator==(const Tone&) const = default;
  };

  explicit RecordingToneSink(FakeClock& clock) : clock_(clock) {}
  void PlayTone(double hertz, double ticks) override;
  void Drain() override { drains_.push_back(tones_.size()); }
  const std::vector<Tone>& tones() const { return tones_; }
  // For each drain, how many tones had been played by then.
  const std::vector<std::size_t>& drains() const { return drains_; }

 private:
  FakeClock& clock_;
  std::vector<Tone> tones_;
  std::vector<std::size_t> drains_;
};

// A sound device that plays in real time on the fake clock: from the first write on, its
// playback position advances with the clock, and it notes every moment it ran out of samples.
class FakeSampleDevice final : public SampleDevice {
 public:
  static constexpr unsigned kRate = 48000;
  explicit FakeSampleDevice(FakeClock& clock) : clock_(clock) {}
  unsigned Rate() const override { return kRate; }
  void Write(const std::vector<short>& samples) override;
  std::optional<long> FramesQueued() override;
  void Drain() override;
  // The samples written, in order.
  const std::vector<short>& written() const { return written_; }
  // How often a write found everything before it played already (a gap in the sound).
  int gaps() const { return gaps_; }

 private:
  long Played() const;

  FakeClock& clock_;
  std::vector<short> written_;
  double started_ = -1;  // clock time of the first write; the position counts from there
  int gaps_ = 0;
};

class RecordingReport final : public ErrorReport {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  void Note(std::string_view text) override { notes.emplace_back(text); }
  void Fatal(std::string_view text) override { fatal.emplace_back(text); }
  // "user tester needs write access to TODAY.ASC": the access asked for, as a real report's
  // advice names it, and the name as given.
  std::string AccessAdvice(std::string_view name, FileAccess access) override;
  // "free some space on the file system of TODAY.ASC".
  std::string SpaceAdvice(std::string_view name) override;
  std::vector<std::string> lines;
  std::vector<std::string> notes;
  std::vector<std::string> fatal;
};

// Counts what the console sends beyond its cell model.
class RecordingSink final : public DisplaySink {
 public:
  void Clear(Attribute) override {}
  void Put(int, int, Cell) override {}
  void ShowCursor(int, int) override {}
  void Bell() override { ++bells; }
  void Flush() override { ++flushes; }
  bool Shows() const override { return screen; }
  int bells = 0;
  int flushes = 0;
  bool screen = true;  // false: a run without a screen
};

// One of each, wired together.
struct FakePlatform {
  FakePlatform();
  FakeFiles files;
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  RecordingToneSink tones{clock};
  RecordingReport report;
  RecordingSink sink;
  Console console{sink};
  Platform platform;
};

// The same, with tones played through the paced sink on a device that plays in real time.
struct PacedFakePlatform {
  PacedFakePlatform();
  FakePlatform fake;
  FakeSampleDevice* device;  // owned by `tones`
  PacedToneSink tones;
  Platform platform;
};

}  // namespace zelkam::testing
