#include "run/run_program.h"

#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmdline/command_text.h"
#include "core/exit_status.h"
#include "core/failure.h"
#include "rotation/state_file.h"
#include "run/error_screen.h"
#include "run/failure_lines.h"
#include "run/run_warnings.h"
#include "run/stages.h"

namespace zelkam {
namespace {

constexpr std::string_view kNoScreenMarker = "NS";
constexpr std::size_t kBannerMargin = 5;

struct Stage {
  StepNumber step;  // what a failure in the stage is reported at
  void (*work)(Run&);
};

// The run sequence, and the only place where a stage's step is set. The trap resumes at the
// state file's open (AdvanceRotation) after creating a missing state file.
constexpr std::array<Stage, 12> kStages{{
    {StepNumber::kRunSequence, stage::ClearScreen},
    {StepNumber::kBanner, stage::ShowBannerIfWanted},
    {StepNumber::kParseCommandLine, stage::ParseCommandLine},
    {StepNumber::kParseCommandLine, stage::PlayStartupChirpUnlessQuiet},
    {StepNumber::kCountSeparators, stage::CountSeparators},
    {StepNumber::kStateHandle, stage::LockStateFile},
    {StepNumber::kReadStateFile, stage::AdvanceRotation},
    {StepNumber::kReplaceStateFile, stage::ReplaceStateFile},
    {StepNumber::kExtractQuote, stage::ExtractQuote},
    {StepNumber::kWriteAscFile, stage::WriteAscFile},
    {StepNumber::kWriteAnsFile, stage::WriteAnsFile},
    {StepNumber::kCompletion, stage::ShowCompletion},
}};

// Turns whatever a stage threw into the failure it stands for.
Failure CurrentFailure() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(ErrorNumber::kOutOfMemory);
  } catch (const std::length_error&) {
    return Failure(ErrorNumber::kOutOfStringSpace);
  } catch (const std::exception& e) {
    return Failure(ErrorNumber::kIllegalFunctionCall,
                   "an unexpected failure (" + std::string(e.what()) + "); please report it");
  }
}

// What the run was doing when the trap itself failed, for the fatal report.
std::string DoingInTheTrap(const Run& run, bool recovering, const Failure& first,
                           StepNumber first_step) {
  if (recovering) {
    return "creating the state file " + stage::StateFileNamesOf(run).state +
           ", which did not exist yet";
  }
  return "showing the error screen of error " + std::to_string(ToInt(first.error())) + " at line " +
         std::to_string(ToInt(first_step));
}

// The run stops at once: the screen is cleared, as the error screen leaves it, so that the report
// does not stand among the show's lines; then what failed, what the run was doing, and what to
// do, in the lines every failure has.
void ReportFatal(Run& run, const Failure& failure, const std::string& doing) {
  try {
    Console& console = run.platform.console;
    console.SetTextColour(kDefaultForeground, kDefaultBackground);
    console.ClearScreen();
    console.Flush();
  } catch (...) {  // the screen may be what failed: the report goes out all the same
  }
  ErrorReport& report = run.platform.report;
  std::vector<std::string> lines{FatalSummaryLine(failure.error(), run.step)};
  for (const std::string& line : FitToTerminal("zelkam: while " + doing)) lines.push_back(line);
  for (const std::string& line :
       FitToTerminal(AdviceLine(failure, run.step, run.command_text, report))) {
    lines.push_back(line);
  }
  for (const std::string& line : lines) report.Fatal(line);
}

// The warnings, once the show is over; `completed`: the display files were written.
void ReportWarnings(Run& run, bool completed) {
  if (!run.unknown_colour) return;
  const std::optional<std::string> written =
      completed ? std::optional<std::string>(run.settings.out_name) : std::nullopt;
  for (const std::string& line : FitToTerminal(ColourWarningLine(*run.unknown_colour, written))) {
    run.platform.report.Note(line);
  }
}

bool IsMissingStateFile(Run& run, ErrorNumber error) {
  return error == ErrorNumber::kFileNotFound && run.step == StepNumber::kReadStateFile &&
         !run.platform.files.Exists(stage::StateFileNamesOf(run).state);
}

}  // namespace

bool WantsBanner(std::string_view command_text) {
  const std::size_t found = command_text.find(kNoScreenMarker);
  const std::size_t position = found == std::string_view::npos ? 0 : found + 1;
  return command_text.size() - position > kBannerMargin;
}

int RunProgram(Run& run) {
  run.step = StepNumber::kInstallTrap;
  run.command_text = RawCommandText(run.command_tail);
  std::size_t next = 0;
  bool recovered = false;
  for (;;) {
    std::optional<Failure> failure;
    try {
      for (; next < kStages.size(); ++next) {
        run.step = kStages[next].step;
        kStages[next].work(run);
      }
      ReportWarnings(run, true);
      return kExitCompleted;
    } catch (...) {
      failure = CurrentFailure();
    }
    const ErrorNumber error = failure->error();

    // The error trap. A failure raised in here is not trapped again.
    const StepNumber step = run.step;
    const bool recovering = !recovered && IsMissingStateFile(run, error);
    try {
      if (recovering) {
        stage::RecoverStateFile(run);
        recovered = true;
        continue;  // resume at the stage that failed: the open of the state file
      }
      ShowErrorScreen(run, *failure, step);
      ReportWarnings(run, false);
      return kExitErrorScreen;
    } catch (...) {
      ReportFatal(run, CurrentFailure(), DoingInTheTrap(run, recovering, *failure, step));
      ReportWarnings(run, false);
      return kExitFatal;
    }
  }
}

}  // namespace zelkam
