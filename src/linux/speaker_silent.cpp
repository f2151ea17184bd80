// The speaker of a build without ALSA.
#include "linux/speaker.h"
#include "platform/timed_silence.h"

namespace zelkam {

std::unique_ptr<ToneSink> OpenSpeaker(Clock& clock) {
  return std::make_unique<TimedSilence>(clock);
}

}  // namespace zelkam
