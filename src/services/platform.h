// The platform services one run uses. main() builds the real ones; tests build fakes.
#pragma once

#include "services/clock.h"
#include "services/console.h"
#include "services/error_report.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/tone_sink.h"

namespace zelkam {

struct Platform {
  Files& files;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  ToneSink& tones;
  ErrorReport& report;
};

// Shows what is drawn, lets the tones be heard, then pauses (a key press ends it early).
inline void Pause(Platform& platform, double seconds) {
  platform.console.Flush();
  platform.tones.Drain();
  platform.keyboard.Pause(seconds);
}

// Shows what is drawn, then sounds the tone.
inline void PlayTone(Platform& platform, double hertz, double ticks) {
  platform.console.Flush();
  platform.tones.PlayTone(hertz, ticks);
}

}  // namespace zelkam
