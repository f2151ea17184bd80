// The two lines a failed run leaves on standard error, for whoever reads the terminal or the
// job's log after the error screen: where the run failed, and what to do about it.
#pragma once

#include <string>
#include <string_view>

#include "core/failure.h"
#include "run/step_number.h"

namespace zelkam {

// "zelkam: error 53 (File not found) at line 500: QUOTES.TXT TODAY (see zelkam --help)"; without
// a command text the part after the step is left out.
std::string SummaryLine(ErrorNumber error, StepNumber step, std::string_view command_text);

// "zelkam: TODAY.ASC: No space left on device": the file and the reason the failure carries (or
// the error number's own words when it carries none), then what to do where the program knows
// more than the reason says: the failure's own advice when it carries one. Every error number
// the program raises has one.
std::string AdviceLine(const Failure& failure, StepNumber step, std::string_view command_text);

}  // namespace zelkam
