// The rising sweep and pause after the command line is read.
#pragma once

#include "platform/platform.h"

namespace zelkam {

// 31 sweep steps of 400 to 1600 Hz (0.1 tick each), each followed by a 13000 Hz click
// (0.2 tick); then a pause of up to 3 seconds that a key press ends.
void PlayStartupChirp(Platform& platform);

}  // namespace zelkam
