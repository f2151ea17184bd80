// The speaker of this machine: real audio where both the build and the machine have it, timed
// silence of the same length otherwise.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/tone_sink.h"

namespace zelkam {

std::unique_ptr<ToneSink> OpenSpeaker(Clock& clock);

}  // namespace zelkam
