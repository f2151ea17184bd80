/*
 * Keeps a tone's timing without sound by sleeping for its length.
 */
#include "platform/timed_silence.h"

namespace zelkam {

void TimedSilence::PlayTone(double /*hertz*/, double ticks) {
  clock_.Sleep(ticks * kSecondsPerTick);
}

}  // namespace zelkam
