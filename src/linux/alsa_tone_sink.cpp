#include "linux/alsa_tone_sink.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

namespace zelkam {
namespace {

constexpr const char* kLibrary = "libasound.so.2";

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// ALSA's library, loaded at the first tone: a run that plays none (a quiet or scheduled one)
// never pays for loading it, and a machine without it is silent instead of unable to start.
struct AlsaLibrary {
  // clang-format off
#define ZELKAM_ALSA_FUNCTIONS(X) \
  X(snd_lib_error_set_handler) \
  X(snd_pcm_open) X(snd_pcm_open_lconf) X(snd_pcm_set_params) X(snd_pcm_get_params) \
  X(snd_pcm_close) X(snd_pcm_writei) X(snd_pcm_recover) X(snd_pcm_prepare) X(snd_pcm_start) \
  X(snd_pcm_drop) X(snd_pcm_delay) X(snd_pcm_state) \
  X(snd_pcm_poll_descriptors_count) X(snd_pcm_poll_descriptors) \
  X(snd_pcm_poll_descriptors_revents) \
  X(snd_pcm_sw_params_sizeof) X(snd_pcm_sw_params_current) \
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

int OpenPcm(const AlsaLibrary& alsa, snd_pcm_t** pcm, const std::string& device,
            const std::string& config_text) {
  if (config_text.empty()) {
    return alsa.snd_pcm_open(pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  }
  snd_config_t* config = nullptr;
  snd_input_t* input = nullptr;
  int result = alsa.snd_config_top(&config);
  if (result < 0) return result;
  result = alsa.snd_input_buffer_open(&input, config_text.data(),
                                      static_cast<ssize_t>(config_text.size()));
  if (result >= 0) {
    result = alsa.snd_config_load(config, input);
    alsa.snd_input_close(input);
  }
  if (result >= 0) {
    result = alsa.snd_pcm_open_lconf(pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK,
                                     config);
  }
  alsa.snd_config_delete(config);
  return result;
}

}  // namespace

std::unique_ptr<AlsaPcm> AlsaPcm::Open(const std::string& device, const std::string& config_text) {
  const AlsaLibrary* alsa = LoadAlsa();
  if (alsa == nullptr) return nullptr;
  alsa->snd_lib_error_set_handler(SilentAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  if (OpenPcm(*alsa, &pcm, device, config_text) < 0) return nullptr;
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  if (alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               kSampleRate, 1, kBufferMicroseconds) < 0 ||
      alsa->snd_pcm_get_params(pcm, &buffer, &period) < 0 || buffer == 0) {
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaPcm>(new AlsaPcm(*alsa, pcm, buffer));
}

// A device given up in the middle of a stream may be a sound server that stopped answering:
// closing it could wait for the server, so the process's end closes it instead.
AlsaPcm::~AlsaPcm() {
  if (abandoned_) return;
  alsa_.snd_pcm_close(pcm_);
}

// The stream starts by itself once `start_frames` are in the buffer: a sound server gets a full
// buffer at the start, and no sample is lost while it gets going.
bool AlsaPcm::Begin(std::size_t start_frames) {
  if (broken_) return false;
  since_prepare_ = 0;
  std::vector<unsigned char> storage(alsa_.snd_pcm_sw_params_sizeof());
  auto* params = reinterpret_cast<snd_pcm_sw_params_t*>(storage.data());
  broken_ = alsa_.snd_pcm_prepare(pcm_) < 0 || alsa_.snd_pcm_sw_params_current(pcm_, params) < 0 ||
            alsa_.snd_pcm_sw_params_set_start_threshold(pcm_, params, start_frames) < 0 ||
            alsa_.snd_pcm_sw_params(pcm_, params) < 0;
  return !broken_;
}

std::optional<std::size_t> AlsaPcm::Write(std::span<const short> samples) {
  if (broken_) return std::nullopt;
  const snd_pcm_sframes_t n = alsa_.snd_pcm_writei(pcm_, samples.data(), samples.size());
  if (n >= 0) {
    since_prepare_ += static_cast<std::size_t>(n);
    return static_cast<std::size_t>(n);
  }
  if (n == -EAGAIN) return 0;
  // An underrun or a suspend: readied again, everything before was played.
  if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
    broken_ = true;
    return std::nullopt;
  }
  since_prepare_ = 0;
  return 0;
}

void AlsaPcm::Start() {
  if (!broken_ && since_prepare_ > 0 && alsa_.snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
    broken_ = alsa_.snd_pcm_start(pcm_) < 0;
  }
}

std::optional<long> AlsaPcm::FramesQueued() {
  if (broken_) return std::nullopt;
  switch (alsa_.snd_pcm_state(pcm_)) {
    case SND_PCM_STATE_PREPARED:
      return static_cast<long>(since_prepare_);
    case SND_PCM_STATE_XRUN:  // ran dry: everything written has been played
      return 0;
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_DRAINING: {
      snd_pcm_sframes_t delay = 0;
      const int result = alsa_.snd_pcm_delay(pcm_, &delay);
      if (result == -EPIPE) return 0;
      if (result < 0) return std::nullopt;
      return static_cast<long>(delay);
    }
    default:
      return std::nullopt;
  }
}

void AlsaPcm::Wait(double seconds) {
  if (broken_) return;
  const int count = alsa_.snd_pcm_poll_descriptors_count(pcm_);
  if (count <= 0) return;
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  if (alsa_.snd_pcm_poll_descriptors(pcm_, fds.data(), static_cast<unsigned>(count)) < 0) return;
  const int milliseconds = std::max(1, static_cast<int>(std::ceil(seconds * 1000)));
  if (::poll(fds.data(), fds.size(), milliseconds) > 0) {
    unsigned short revents = 0;  // read, so that the device's wake-up is used up
    alsa_.snd_pcm_poll_descriptors_revents(pcm_, fds.data(), static_cast<unsigned>(count),
                                           &revents);
  }
}

void AlsaPcm::End() {
  if (!broken_) alsa_.snd_pcm_drop(pcm_);
}

std::unique_ptr<ToneSink> OpenAlsaToneSink(Clock& clock, const std::string& device,
                                           const std::string& config_text) {
  std::unique_ptr<AlsaPcm> pcm = AlsaPcm::Open(device, config_text);
  if (!pcm) return nullptr;
  return std::make_unique<PacedToneSink>(std::move(pcm), clock);
}

}  // namespace zelkam
