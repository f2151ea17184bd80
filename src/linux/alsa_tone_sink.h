// Tones through ALSA: band-limited square waves, one non-blocking stream of 16-bit mono samples
// a pattern, paced by the device's own playback position (platform/paced_tone_sink.h).
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/paced_tone_sink.h"

struct _snd_pcm;

namespace zelkam {

struct AlsaLibrary;  // ALSA's functions, loaded at the first Open

// An ALSA playback stream opened non-blocking, waited on with poll.
class AlsaPcm final : public SampleDevice {
 public:
  static constexpr unsigned kSampleRate = 48000;
  // The buffer: deep enough that a sound server (PulseAudio, PipeWire) never runs dry between
  // two refills of a single-threaded program, short enough that a pattern starts at once.
  static constexpr unsigned kBufferMicroseconds = 100000;

  // Opens the playback device `device` of ALSA's configuration, or of `config_text` when that
  // is given in its place. Returns nullptr when it cannot be opened or ALSA's library is not
  // installed (it is loaded at the first call, so a run without tones never loads it). ALSA's
  // own error messages are silenced, so that they never reach the user's terminal.
  static std::unique_ptr<AlsaPcm> Open(const std::string& device,
                                       const std::string& config_text = {});
  ~AlsaPcm() override;

  unsigned Rate() const override { return kSampleRate; }
  std::size_t BufferFrames() const override { return buffer_frames_; }
  bool Begin(std::size_t start_frames) override;
  std::optional<std::size_t> Write(std::span<const short> samples) override;
  void Start() override;
  // From snd_pcm_delay while the stream runs.
  std::optional<long> FramesQueued() override;
  void Wait(double seconds) override;
  void End() override;
  void Abandon() override { abandoned_ = true; }

 private:
  AlsaPcm(const AlsaLibrary& alsa, _snd_pcm* pcm, std::size_t buffer_frames)
      : alsa_(alsa), pcm_(pcm), buffer_frames_(buffer_frames) {}

  const AlsaLibrary& alsa_;
  _snd_pcm* pcm_;
  std::size_t buffer_frames_;
  std::size_t since_prepare_ = 0;  // frames written since the stream was last readied
  bool broken_ = false;            // the device went away; it is not asked again
  bool abandoned_ = false;
};

// Tones on ALSA's `device` (see AlsaPcm::Open), timed on `clock`; nullptr where it does not open.
std::unique_ptr<ToneSink> OpenAlsaToneSink(Clock& clock, const std::string& device,
                                           const std::string& config_text = {});

}  // namespace zelkam
