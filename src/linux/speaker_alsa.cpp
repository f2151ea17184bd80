// The speaker of a build with ALSA: the default device when one opens, silence otherwise. The
// device is opened at the first tone, so that a quiet run never pays for it.
#include "linux/alsa_tone_sink.h"
#include "linux/speaker.h"
#include "platform/timed_silence.h"

namespace zelkam {
namespace {

class FirstToneOpens final : public ToneSink {
 public:
  explicit FirstToneOpens(Clock& clock) : clock_(clock) {}
  void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) override {
    Device().PlayPattern(tones, heard);
  }

 private:
  ToneSink& Device() {
    if (!device_) device_ = OpenAlsaToneSink(clock_, "default");
    if (!device_) device_ = std::make_unique<TimedSilence>(clock_);
    return *device_;
  }

  Clock& clock_;
  std::unique_ptr<ToneSink> device_;
};

}  // namespace

std::unique_ptr<ToneSink> OpenSpeaker(Clock& clock) {
  return std::make_unique<FirstToneOpens>(clock);
}

}  // namespace zelkam
