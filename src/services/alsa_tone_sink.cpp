/*
 * Turns tone requests into mono 16-bit square waves written to an ALSA playback device. Open
 * returns a configured sink or null, PlayTone builds the samples and passes them to Write, and
 * Drain waits until queued sound has played. A write that cannot be recovered sets a flag that
 * turns later writes and drains into no-ops.
 */
#include "services/alsa_tone_sink.h"

#include <alsa/asoundlib.h>

#include <cmath>

#include "services/clock.h"

namespace zelkam {
namespace {

constexpr unsigned kLatencyMicroseconds = 100000;

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AlsaToneSink> AlsaToneSink::Open(const std::string& device,
                                                 const std::string& config_text) {
  snd_lib_error_set_handler(SilentAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  int result;
  if (config_text.empty()) {
    result = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  } else {
    snd_config_t* config = nullptr;
    snd_input_t* input = nullptr;
    if (snd_config_top(&config) < 0) return nullptr;
    result =
        snd_input_buffer_open(&input, config_text.data(), static_cast<ssize_t>(config_text.size()));
    if (result >= 0) {
      result = snd_config_load(config, input);
      snd_input_close(input);
    }
    if (result >= 0) {
      result = snd_pcm_open_lconf(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0, config);
    }
    // Freed whether or not the load and the open succeeded.
    snd_config_delete(config);
  }
  if (result < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                         1, kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaToneSink>(new AlsaToneSink(pcm));
}

AlsaToneSink::~AlsaToneSink() {
  Drain();
  snd_pcm_close(pcm_);
}

void AlsaToneSink::PlayTone(double hertz, double ticks) {
  // The fraction of a sample cut off here is carried into the next tone, so a run of short tones
  // keeps its total length: 242.3 gives 242 samples and carries 0.3.
  const double exact = ticks * kSecondsPerTick * kSampleRate + carry_;
  const auto count = static_cast<std::size_t>(std::floor(exact));
  carry_ = exact - static_cast<double>(count);
  std::vector<short> samples(count);
  double phase = 0;  // in periods
  const double step = hertz / kSampleRate;
  for (short& sample : samples) {
    sample = phase < 0.5 ? kAmplitude : static_cast<short>(-kAmplitude);
    phase += step;
    // Keeps the phase in [0, 1), also when a step is longer than a period.
    phase -= std::floor(phase);
  }
  Write(samples);
}

void AlsaToneSink::Write(const std::vector<short>& samples) {
  std::size_t done = 0;
  while (!broken_ && done < samples.size()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data() + done, samples.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
      broken_ = true;  // the device went away; the rest of the run is silent
    }
  }
}

void AlsaToneSink::Drain() {
  if (broken_) return;
  snd_pcm_drain(pcm_);
  // Draining leaves the device stopped, and it takes no writes until prepared again.
  snd_pcm_prepare(pcm_);  // ready for the next tone
}

}  // namespace zelkam
