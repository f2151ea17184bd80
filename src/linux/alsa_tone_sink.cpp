#include "linux/alsa_tone_sink.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

namespace zelkam {
namespace {

constexpr unsigned kLatencyMicroseconds = 100000;
constexpr const char* kLibrary = "libasound.so.2";

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// ALSA's library, loaded at the first tone: a run that plays none (a quiet or scheduled one)
// never pays for loading it, and a machine without it is silent instead of unable to start.
struct AlsaLibrary {
  // clang-format off
#define ZELKAM_ALSA_FUNCTIONS(X) \
  X(snd_lib_error_set_handler) \
  X(snd_pcm_open) X(snd_pcm_open_lconf) X(snd_pcm_set_params) X(snd_pcm_close) \
  X(snd_pcm_writei) X(snd_pcm_recover) X(snd_pcm_drain) X(snd_pcm_prepare) \
  X(snd_pcm_delay) X(snd_pcm_state) X(snd_pcm_sw_params_sizeof) X(snd_pcm_sw_params_current) \
  X(snd_pcm_sw_params_set_start_threshold) X(snd_pcm_sw_params) \
  X(snd_config_top) X(snd_config_load) X(snd_config_delete) \
  X(snd_input_buffer_open) X(snd_input_close)
  // clang-format on
#define ZELKAM_ALSA_MEMBER(name) decltype(&::name) name = nullptr;
  ZELKAM_ALSA_FUNCTIONS(ZELKAM_ALSA_MEMBER)
#undef ZELKAM_ALSA_MEMBER
  bool loaded = false;
};

namespace {

// The library's functions, or nullptr when it or one of them is missing. It stays loaded.
const AlsaLibrary* LoadAlsa() {
  static const AlsaLibrary alsa = [] {
    AlsaLibrary a;
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return a;
    bool all = true;
#define ZELKAM_ALSA_RESOLVE(name)                                        \
  a.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  all = all && a.name != nullptr;
    ZELKAM_ALSA_FUNCTIONS(ZELKAM_ALSA_RESOLVE)
#undef ZELKAM_ALSA_RESOLVE
    a.loaded = all;
    return a;
  }();
  return alsa.loaded ? &alsa : nullptr;
}

// The stream plays from the first sample on, instead of once its buffer is full (what
// snd_pcm_set_params sets up): a tone is heard when it is written, and its end can be awaited.
bool StartAtFirstSample(const AlsaLibrary& alsa, snd_pcm_t* pcm) {
  std::vector<unsigned char> storage(alsa.snd_pcm_sw_params_sizeof());
  auto* params = reinterpret_cast<snd_pcm_sw_params_t*>(storage.data());
  return alsa.snd_pcm_sw_params_current(pcm, params) >= 0 &&
         alsa.snd_pcm_sw_params_set_start_threshold(pcm, params, 1) >= 0 &&
         alsa.snd_pcm_sw_params(pcm, params) >= 0;
}

}  // namespace

std::unique_ptr<AlsaPcm> AlsaPcm::Open(const std::string& device, const std::string& config_text) {
  const AlsaLibrary* alsa = LoadAlsa();
  if (alsa == nullptr) return nullptr;
  alsa->snd_lib_error_set_handler(SilentAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  int result;
  if (config_text.empty()) {
    result = alsa->snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  } else {
    snd_config_t* config = nullptr;
    snd_input_t* input = nullptr;
    if (alsa->snd_config_top(&config) < 0) return nullptr;
    result = alsa->snd_input_buffer_open(&input, config_text.data(),
                                         static_cast<ssize_t>(config_text.size()));
    if (result >= 0) {
      result = alsa->snd_config_load(config, input);
      alsa->snd_input_close(input);
    }
    if (result >= 0) {
      result = alsa->snd_pcm_open_lconf(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0, config);
    }
    alsa->snd_config_delete(config);
  }
  if (result < 0) return nullptr;
  if (alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               kSampleRate, 1, kLatencyMicroseconds) < 0 ||
      !StartAtFirstSample(*alsa, pcm)) {
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaPcm>(new AlsaPcm(*alsa, pcm));
}

AlsaPcm::~AlsaPcm() {
  Drain();
  alsa_.snd_pcm_close(pcm_);
}

std::optional<long> AlsaPcm::FramesQueued() {
  if (broken_ || alsa_.snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return std::nullopt;
  snd_pcm_sframes_t delay = 0;
  if (alsa_.snd_pcm_delay(pcm_, &delay) < 0) return std::nullopt;
  return static_cast<long>(delay);
}

void AlsaPcm::Write(const std::vector<short>& samples) {
  std::size_t done = 0;
  while (!broken_ && done < samples.size()) {
    const snd_pcm_sframes_t n =
        alsa_.snd_pcm_writei(pcm_, samples.data() + done, samples.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
      broken_ = true;  // the device went away; the rest of the run is silent
    }
  }
}

void AlsaPcm::Drain() {
  if (broken_) return;
  alsa_.snd_pcm_drain(pcm_);
  alsa_.snd_pcm_prepare(pcm_);  // ready for the next tone
}

std::unique_ptr<ToneSink> OpenAlsaToneSink(Clock& clock, const std::string& device,
                                           const std::string& config_text) {
  std::unique_ptr<AlsaPcm> pcm = AlsaPcm::Open(device, config_text);
  if (!pcm) return nullptr;
  return std::make_unique<PacedToneSink>(std::move(pcm), clock);
}

}  // namespace zelkam
