#include "run/run_program.h"

#include <array>
#include <new>
#include <stdexcept>
#include <string>

#include "cmdline/command_line.h"
#include "cmdline/command_text.h"
#include "display/display_files.h"
#include "rotation/quote_extraction.h"
#include "rotation/state_file.h"
#include "run/error_screen.h"
#include "screens/banner.h"
#include "screens/completion.h"
#include "screens/startup_chirp.h"
#include "services/exit_status.h"
#include "services/failure.h"

namespace zelkam {
namespace {

constexpr std::string_view kNoScreenMarker = "NS";
constexpr std::size_t kBannerMargin = 5;

void StartRun(Run& run) {
  run.step = StepNumber::kRunSequence;
  run.platform.console.ClearScreen();
  if (WantsBanner(run.command_text)) ShowBanner(run);
}

void PlayStartupChirpUnlessQuiet(Run& run) {
  if (!run.settings.quiet) PlayStartupChirp(run);
}

using Stage = void (*)(Run&);

// The run sequence. The rotation update is two entries so that the trap can resume at the
// state file's open after creating a missing state file.
constexpr std::array<Stage, 8> kStages{
    StartRun,         ParseCommandLine, PlayStartupChirpUnlessQuiet, BeginRotation,
    ContinueRotation, ExtractQuote,     WriteDisplayFiles,           ShowCompletion,
};

// Turns whatever a stage threw into the error number it stands for.
ErrorNumber CurrentErrorNumber() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.error();
  } catch (const std::bad_alloc&) {
    return ErrorNumber::kOutOfMemory;
  } catch (const std::length_error&) {
    return ErrorNumber::kOutOfStringSpace;
  } catch (const std::exception&) {
    return ErrorNumber::kIllegalFunctionCall;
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
         !run.platform.files.Exists(kStateFileName);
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
    ErrorNumber error;
    try {
      for (; next < kStages.size(); ++next) kStages[next](run);
      return kExitCompleted;
    } catch (...) {
      error = CurrentErrorNumber();
    }

    // The error trap. A failure raised in here is not trapped again.
    const StepNumber step = run.step;
    try {
      if (!recovered && IsMissingStateFile(run, error)) {
        RecoverStateFile(run);
        recovered = true;
        continue;  // resume at the stage that failed: the open of the state file
      }
      ShowErrorScreen(run, error, step);
      return kExitErrorScreen;
    } catch (...) {
      run.platform.report.Fatal(FatalText(error, step, CurrentErrorNumber(), run.step));
      return kExitFatal;
    }
  }
}

}  // namespace zelkam
