// The platform services one run uses. main() builds the real ones; tests build fakes.
#pragma once

#include <span>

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

// Shows what is drawn, then pauses (a key press ends it early). Without a screen there is
// nobody to wait for: it returns at once.
inline void Pause(Platform& platform, double seconds) {
  platform.console.Flush();
  if (!platform.console.HasScreen()) return;
  platform.keyboard.Pause(seconds);
}

// Shows what is drawn, then plays `tones` as one pattern and calls `heard(i)` as tone i has been
// heard (ToneSink::PlayPattern). Without a screen there is no tone: `heard` is called for each
// tone at once, so that the screen's model is kept all the same.
inline void PlayTones(Platform& platform, std::span<const Tone> tones, const ToneHeard& heard) {
  platform.console.Flush();
  if (platform.console.HasScreen()) return platform.tones.PlayPattern(tones, heard);
  for (std::size_t i = 0; i < tones.size() && heard; ++i) heard(i);
}

}  // namespace zelkam
