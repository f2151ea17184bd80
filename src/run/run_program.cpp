#include "run/run_program.h"

#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "cmdline/command_text.h"
#include "core/exit_status.h"
#include "core/failure.h"
#include "rotation/state_file.h"
#include "run/error_screen.h"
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

std::string FatalText(ErrorNumber first, StepNumber first_step, ErrorNumber second,
                      StepNumber second_step) {
  return "zelkam: fatal: error " + std::to_string(ToInt(second)) + " (" +
         std::string(ErrorName(second)) + ") at line " + std::to_string(ToInt(second_step)) +
         " while handling error " + std::to_string(ToInt(first)) + " at line " +
         std::to_string(ToInt(first_step));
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
      return kExitCompleted;
    } catch (...) {
      failure = CurrentFailure();
    }
    const ErrorNumber error = failure->error();

    // The error trap. A failure raised in here is not trapped again.
    const StepNumber step = run.step;
    try {
      if (!recovered && IsMissingStateFile(run, error)) {
        stage::RecoverStateFile(run);
        recovered = true;
        continue;  // resume at the stage that failed: the open of the state file
      }
      ShowErrorScreen(run, *failure, step);
      return kExitErrorScreen;
    } catch (...) {
      run.platform.report.Fatal(FatalText(error, step, CurrentFailure().error(), run.step));
      return kExitFatal;
    }
  }
}

}  // namespace zelkam
