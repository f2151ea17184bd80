// The one report of a failed run.
#pragma once

#include "core/error_number.h"
#include "run/run.h"

namespace zelkam {

// Draws where the run failed and why, with a hint and the command line, over whatever the screen
// shows and in its current colours; copies the lines to the error report; waits up to 7 seconds
// (a key ends it), clears the screen and returns. Raises nothing of its own.
void ShowErrorScreen(Run& run, ErrorNumber error, StepNumber step);

}  // namespace zelkam
