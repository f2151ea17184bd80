// Tones through ALSA: square waves, written as one continuous stream of 16-bit mono samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/tone_sink.h"

struct _snd_pcm;

namespace zelkam {

struct AlsaLibrary;  // ALSA's functions, loaded at the first Open

class AlsaToneSink final : public ToneSink {
 public:
  static constexpr unsigned kSampleRate = 48000;
  static constexpr short kAmplitude = 6000;  // about a fifth of full scale

  // Opens the playback device `device` of ALSA's configuration, or of `config_text` when that
  // is given in its place. Returns nullptr when it cannot be opened or ALSA's library is not
  // installed (it is loaded at the first call, so a run without tones never loads it). ALSA's
  // own error messages
  // are silenced, so that they never reach the user's terminal.
  static std::unique_ptr<AlsaToneSink> Open(const std::string& device,
                                            const std::string& config_text = {});
  ~AlsaToneSink() override;
  AlsaToneSink(const AlsaToneSink&) = delete;
  AlsaToneSink& operator=(const AlsaToneSink&) = delete;

  // Queues the tone; returns once the device has taken it (it buffers a tenth of a second).
  void PlayTone(double hertz, double ticks) override;
  // Waits until everything queued has been played.
  void Drain() override;

 private:
  AlsaToneSink(const AlsaLibrary& alsa, _snd_pcm* pcm) : alsa_(alsa), pcm_(pcm) {}
  void Write(const std::vector<short>& samples);

  const AlsaLibrary& alsa_;
  _snd_pcm* pcm_;
  double carry_ = 0;  // the fraction of a sample left over, so durations add up exactly
  bool broken_ = false;
};

}  // namespace zelkam
