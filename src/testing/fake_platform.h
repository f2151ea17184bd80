// Fakes of the platform services that behave like the real ones and record what happened.
// The clock advances instantly: waiting, tones and pauses move it forward, nothing sleeps.
#pragma once

#include <memory>
#include <optional>
#include <span>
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
  explicit RecordingToneSink(FakeClock& clock) : clock_(clock) {}
  // Each tone lasts its time on the clock and is reported heard as it ends.
  void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) override;
  // Every tone played, in order.
  const std::vector<Tone>& tones() const { return tones_; }
  // How many tones each pattern had.
  const std::vector<std::size_t>& patterns() const { return patterns_; }

 private:
  FakeClock& clock_;
  std::vector<Tone> tones_;
  std::vector<std::size_t> patterns_;
};

// A sound device that plays in real time on the fake clock, as a sound server does. A stream
// starts once its start threshold has been written (or at Start); from then on its position
// advances with the clock, one frame each 1/kRate s, up to what has been written. Its buffer
// holds kBufferFrames. From StallAt's moment on it stops, as a server stopped with SIGSTOP:
// the position stands still and the buffer takes nothing more.
class FakeSampleDevice final : public SampleDevice {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr std::size_t kBufferFrames = 4800;             // 100 ms
  static constexpr std::size_t kRoomFrames = kBufferFrames / 4;  // what ends a Wait

  explicit FakeSampleDevice(FakeClock& clock) : clock_(clock) {}
  void StallAt(double seconds) { stall_at_ = seconds; }

  unsigned Rate() const override { return kRate; }
  std::size_t BufferFrames() const override { return kBufferFrames; }
  bool Begin(std::size_t start_frames) override;
  std::optional<std::size_t> Write(std::span<const short> samples) override;
  void Start() override;
  std::optional<long> FramesQueued() override;
  void Wait(double seconds) override;
  void End() override { ++ended_; }
  void Abandon() override { abandoned_ = true; }

  // The samples written, of all streams, in order.
  const std::vector<short>& written() const { return written_; }
  // How often a stream ran dry before more of it was written (a gap in the sound).
  int gaps() const { return gaps_; }
  // For each stream, how many frames it held when it began to play.
  const std::vector<std::size_t>& start_fills() const { return start_fills_; }
  // The clock when each stream began to play.
  const std::vector<double>& start_times() const { return start_times_; }
  int streams() const { return streams_; }
  int ended() const { return ended_; }
  bool abandoned() const { return abandoned_; }

 private:
  std::size_t Played() const;
  void StartNow();

  FakeClock& clock_;
  double stall_at_ = 1e300;
  std::vector<short> written_;
  std::size_t stream_written_ = 0;  // frames of the current stream written
  std::size_t threshold_ = 1;
  bool started_ = false;
  double started_at_ = 0;  // clock time at which the stream's position was 0
  int gaps_ = 0;
  int streams_ = 0;
  int ended_ = 0;
  bool abandoned_ = false;
  std::vector<std::size_t> start_fills_;
  std::vector<double> start_times_;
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
