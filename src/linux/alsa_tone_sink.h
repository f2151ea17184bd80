// Tones through ALSA: band-limited square waves, written as one continuous stream of 16-bit
// mono samples and paced by the device's own playback position (platform/paced_tone_sink.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paced_tone_sink.h"

struct _snd_pcm;

namespace zelkam {

struct AlsaLibrary;  // ALSA's functions, loaded at the first Open

// An ALSA playback stream that starts playing with the first sample written.
class AlsaPcm final : public SampleDevice {
 public:
  static constexpr unsigned kSampleRate = 48000;

  // Opens the playback device `device` of ALSA's configuration, or of `config_text` when that
  // is given in its place. Returns nullptr when it cannot be opened or ALSA's library is not
  // installed (it is loaded at the first call, so a run without tones never loads it). ALSA's
  // own error messages are silenced, so that they never reach the user's terminal.
  static std::unique_ptr<AlsaPcm> Open(const std::string& device,
                                       const std::string& config_text = {});
  ~AlsaPcm() override;

  unsigned Rate() const override { return kSampleRate; }
  void Write(const std::vector<short>& samples) override;
  // From snd_pcm_delay: the frames written that the device has not played yet.
  std::optional<long> FramesQueued() override;
  void Drain() override;

 private:
  AlsaPcm(const AlsaLibrary& alsa, _snd_pcm* pcm) : alsa_(alsa), pcm_(pcm) {}

  const AlsaLibrary& alsa_;
  _snd_pcm* pcm_;
  bool broken_ = false;
};

// Tones on ALSA's `device` (see AlsaPcm::Open), paced on `clock`; nullptr where it does not open.
std::unique_ptr<ToneSink> OpenAlsaToneSink(Clock& clock, const std::string& device,
                                           const std::string& config_text = {});

}  // namespace zelkam
