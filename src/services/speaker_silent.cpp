// The speaker of a build without ALSA.
#include "services/speaker.h"
#include "services/timed_silence.h"

namespace zelkam {

std::unique_ptr<ToneSink> OpenSpeaker(Clock& clock) {
  return std::make_unique<TimedSilence>(clock);
}

}  // namespace zelkam
