// Tones on a sound device that plays in real time, as real-time audio programs play them: each
// pattern is rendered whole and kept flowing into the device's buffer, which is deep enough for a
// sound server and never runs dry inside a pattern; the device starts once its buffer is full
// (or holds the whole pattern), so nothing is lost at the start; and the caller hears of each
// tone when the device's own clock says it has been heard. All waits are bounded: the program
// has one thread, so it polls the device and never blocks on it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "platform/clock.h"
#include "platform/tone_sink.h"

namespace zelkam {

// A playback stream of 16-bit mono samples that never blocks its caller.
class SampleDevice {
 public:
  SampleDevice() = default;
  SampleDevice(const SampleDevice&) = delete;
  SampleDevice& operator=(const SampleDevice&) = delete;
  virtual ~SampleDevice() = default;

  // Its sample rate in Hz, and how many frames its buffer holds.
  virtual unsigned Rate() const = 0;
  virtual std::size_t BufferFrames() const = 0;
  // Readies an empty stream that starts playing by itself once `start_frames` have been written
  // (or at Start). False when the device cannot play any more.
  virtual bool Begin(std::size_t start_frames) = 0;
  // Takes as many of `samples` as fit in the buffer now, without waiting, and returns how many;
  // nullopt when the device cannot play any more.
  virtual std::optional<std::size_t> Write(std::span<const short> samples) = 0;
  // Makes a stream that has not started play what it holds (nothing when it plays already).
  virtual void Start() = 0;
  // How many frames of this stream written have not been heard yet, by the device's own
  // playback position (all of them before it starts); nullopt when it cannot play any more.
  virtual std::optional<long> FramesQueued() = 0;
  // Returns once the buffer has room or after `seconds`, whichever is first.
  virtual void Wait(double seconds) = 0;
  // Ends a stream whose samples have all been heard.
  virtual void End() = 0;
  // Tells the device it is given up in the middle of a stream: nothing more is called on it but
  // its destructor, which then must not wait for the device either.
  virtual void Abandon() = 0;
};

class PacedToneSink final : public ToneSink {
 public:
  static constexpr short kAmplitude = 6000;  // of the square wave: about a fifth of full scale
  // A pattern not heard whole within its own length and this much more (to within a clock tick
  // and kLongestWait) gives the device up: the pattern ends at once and every later one is timed
  // silence. A run thus ends at most about 0.33 s later than without a device.
  static constexpr double kGiveUpAfter = 0.25;
  // Silence at the head of each stream: a sound server that takes the first few milliseconds
  // of a new stream to get going (PulseAudio rewinding its sink) takes them from this, not from
  // the first tone.
  static constexpr double kLeadInSeconds = 0.01;
  // Silence after the last tone, dropped once that tone has been heard: the stream still flows
  // while its end passes, so that the device tells that moment as promptly as any other
  // (PipeWire's position stands still in a stream that has run out).
  static constexpr double kTailSeconds = 0.04;
  // A stream is ended only once this much of its tail has been heard as well: a device that
  // tells its position a little ahead of what is heard (PipeWire by up to a few milliseconds)
  // does not lose the end of the last tone.
  static constexpr double kSettleSeconds = 0.02;
  // The loop wakes at least this often, to see the time and the device's position.
  static constexpr double kLongestWait = 0.02;

  // Plays on `device`, timing on `clock` while it waits.
  PacedToneSink(std::unique_ptr<SampleDevice> device, Clock& clock)
      : device_(std::move(device)), clock_(clock) {}

  // Band-limited square waves (platform/square_wave.h), one stream a pattern.
  void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) override;
  // Whether the device has been given up, and every tone is silence now.
  bool GivenUp() const { return given_up_; }

 private:
  struct Rendered;
  Rendered Render(std::span<const Tone> tones);
  // Streams `pattern` and reports its tones; false when the device was given up on the way.
  bool Stream(const Rendered& pattern, const ToneHeard& heard, std::size_t& next);

  std::unique_ptr<SampleDevice> device_;
  Clock& clock_;
  double carry_ = 0;  // the fraction of a sample left over, so durations add up exactly
  bool given_up_ = false;
};

}  // namespace zelkam
