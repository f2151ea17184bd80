// Tones on a sound device that plays in real time, kept in step with the screen: a tone is
// queued on the device, and PlayTone returns when the device's own clock says it has been heard
// (at most kHeardSeconds of it are still queued), so that what is drawn next appears with the
// sound that goes with it, while the stream stays continuous.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/tone_sink.h"

namespace zelkam {

// A playback device of 16-bit mono samples.
class SampleDevice {
 public:
  SampleDevice() = default;
  SampleDevice(const SampleDevice&) = delete;
  SampleDevice& operator=(const SampleDevice&) = delete;
  virtual ~SampleDevice() = default;

  // Its sample rate in Hz.
  virtual unsigned Rate() const = 0;
  // Queues the samples; blocks while the device's buffer is full. A device that went away
  // takes them without a sound.
  virtual void Write(const std::vector<short>& samples) = 0;
  // How many frames written have not been heard yet, by the device's own playback position;
  // nullopt when it cannot tell (not playing, or gone away).
  virtual std::optional<long> FramesQueued() = 0;
  // Returns when everything written has been heard.
  virtual void Drain() = 0;
};

class PacedToneSink final : public ToneSink {
 public:
  static constexpr double kHeardSeconds = 0.005;  // what may still be queued when a tone returns
  static constexpr short kAmplitude = 6000;       // of the square wave: about a fifth of full scale

  // Plays on `device`, sleeping on `clock` while a tone is being heard.
  PacedToneSink(std::unique_ptr<SampleDevice> device, Clock& clock)
      : device_(std::move(device)), clock_(clock) {}

  // Queues a band-limited square wave of `hertz` for `ticks`, then returns once at most
  // kHeardSeconds of it remain to be heard (at once where the device cannot tell).
  void PlayTone(double hertz, double ticks) override;
  void Drain() override { device_->Drain(); }

 private:
  void WaitUntilHeard(double tone_seconds);

  std::unique_ptr<SampleDevice> device_;
  Clock& clock_;
  double carry_ = 0;  // the fraction of a sample left over, so durations add up exactly
};

}  // namespace zelkam
