// The last stage of every completed run.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace zelkam {

inline constexpr std::string_view kCompletionMessage = "   Zelkam Generation Completed";

struct CompletionSwitches {
  bool quiet = false;      // no beeps
  bool no_screen = false;  // no message
};

// Clears the screen, then five times, three columns further right each time from
// column 11: a 7000 Hz beep of 0.3 tick unless quiet, and unless no-screen the message on row 21
// in foreground 13 followed by a blank in foreground 7 on row 22. The cursor ends on row 23.
void ShowCompletion(Platform& platform, CompletionSwitches switches);

}  // namespace zelkam
