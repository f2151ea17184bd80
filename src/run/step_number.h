// The program steps a failure can be reported at (shown on the error screen as a "line").
#pragma once

namespace zelkam {

enum class StepNumber : int {
  kInstallTrap = 0,         // installing the error trap (cannot fail)
  kRunSequence = 10,        // clearing the screen, the banner decision, the run sequence
  kExtractQuote = 100,      // reading the quote file up to the selected quote
  kWriteAscFile = 110,      // deriving the base name and writing the .ASC file
  kWriteAnsFile = 112,      // writing the .ANS file
  kParseCommandLine = 200,  // parsing the command line; also the start-up chirp
  kCompletion = 300,        // the completion display
  kBanner = 400,            // the block-letter logo
  kCountSeparators = 500,   // the counting pass over the quote file
  kStateHandle = 520,       // taking the lock that guards the state file
  kReadStateFile = 521,     // reading the state file, advancing, writing the temporary file
  kReplaceStateFile = 550,  // renaming the temporary file over the state file
};

constexpr int ToInt(StepNumber step) { return static_cast<int>(step); }

}  // namespace zelkam
