// The platform services one run uses. main() builds the real ones; tests build fakes.
#pragma once

#include "console/console.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/tone_sink.h"

namespace zelkam {

struct Platform {
  Files& files;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  ToneSink& tones;
  ErrorReport& report;
};

// Shows what is drawn, lets the tones be heard, then pauses (a key press ends it early). Without
// a screen there is nobody to wait for: it returns at once.
inline void Pause(Platform& platform, double seconds) {
  platform.console.Flush();
  if (!platform.console.HasScreen()) return;
  platform.tones.Drain();
  platform.keyboard.Pause(seconds);
}

// Shows what is drawn, then sounds the tone; without a screen there is no tone.
inline void PlayTone(Platform& platform, double hertz, double ticks) {
  platform.console.Flush();
  if (!platform.console.HasScreen()) return;
  platform.tones.PlayTone(hertz, ticks);
}

}  // namespace zelkam
