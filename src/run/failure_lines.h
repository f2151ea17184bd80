// The lines a failed run leaves on standard error, for whoever reads the terminal or the job's
// log after the error screen: where the run failed, and what to do about it. Every line begins
// "zelkam: " and fits a terminal of 80 columns where its words allow (FitToTerminal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "platform/error_report.h"
#include "run/step_number.h"

namespace zelkam {

// The widest line written to standard error, in columns: one less than a terminal's 80, so that
// no terminal wraps it, whatever it does at its last column.
inline constexpr std::size_t kReportWidth = 79;

// `line` ("zelkam: " and its text) as lines of at most kReportWidth columns (as the log shows
// them: LogText's escapes count as written), broken at blanks, each beginning "zelkam: ". A word
// too long for a line of its own (a long file name) stays whole, on a line longer than the rest.
std::vector<std::string> FitToTerminal(std::string_view line);
// The lines of `text` (each ended by a LF) with every one that begins "zelkam: " fitted so.
std::string FitLinesToTerminal(std::string_view text);

// "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)". The command line is
// on the error screen's lines already; left out, the line fits whatever it is.
std::string SummaryLine(ErrorNumber error, StepNumber step);

// The first line of the report of a failure raised while the trap itself ran:
// "zelkam: fatal: error 61 (Disk full) at line 521 (see man zelkam)".
std::string FatalSummaryLine(ErrorNumber error, StepNumber step);

// "zelkam: TODAY.ASC: No space left on device; free some space on ...": the file and the reason
// the failure carries (or the error number's own words when it carries none), then, after "; ",
// what to do: the failure's own advice where the layer that raised it gave one, else what the
// error number, the step and the file call for, asking `system` who lacks which access (75, and
// 58 for a refused rename) and how much room is left (61). Every error number the program raises
// has advice for its common causes.
std::string AdviceLine(const Failure& failure, StepNumber step, std::string_view command_text,
                       ErrorReport& system);

}  // namespace zelkam
