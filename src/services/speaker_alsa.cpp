// The speaker of a build with ALSA: the default device when one opens, silence otherwise.
#include "services/alsa_tone_sink.h"
#include "services/speaker.h"
#include "services/timed_silence.h"

namespace zelkam {

std::unique_ptr<ToneSink> OpenSpeaker(Clock& clock) {
  if (auto alsa = AlsaToneSink::Open("default")) return alsa;
  return std::make_unique<TimedSilence>(clock);
}

}  // namespace zelkam
