// The one report of a failed run.
#pragma once

#include "core/failure.h"
#include "run/run.h"

namespace zelkam {

// Draws where the run failed and why, with a hint and the command line, over whatever the screen
// shows and in its current colours; copies the lines to the error report; waits up to 7 seconds
// (a key ends it), clears the screen; then notes the summary line and the line that says what
// to do (failure_lines.h), which stay on standard error. Raises nothing of its own.
void ShowErrorScreen(Run& run, const Failure& failure, StepNumber step);

}  // namespace zelkam
