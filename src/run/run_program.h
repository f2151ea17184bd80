// One run of the program: the stages in order, and the error trap every failure goes to.
#pragma once

#include <string_view>

#include "run/run.h"

namespace zelkam {

// True when the raw command text asks for the logo: its length minus the 1-based position of
// its first "NS" (0 when there is none) is greater than 5.
bool WantsBanner(std::string_view command_text);

// Runs the stages on run.command_tail and returns the exit status: kExitCompleted after the
// completion display, kExitErrorScreen after the error screen, kExitFatal when a failure is
// raised while the trap itself runs (reported through ErrorReport::Fatal).
int RunProgram(Run& run);

}  // namespace zelkam
