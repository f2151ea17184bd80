// The stages of a run, each adapting one piece of work to the Run record. The table in
// run_program.cpp sets the step before each stage; the stages themselves never set one.
#pragma once

#include "rotation/state_file.h"
#include "run/run.h"

namespace zelkam::stage {

// The state file of the run (--state, or zelkam.inf) and its temporary.
StateFileNames StateFileNamesOf(const Run& run);

void ClearScreen(Run& run);                  // 10
void ShowBannerIfWanted(Run& run);           // 400, when the command text asks for the logo
void ParseCommandLine(Run& run);             // 200: run.command_text into run.settings
void PlayStartupChirpUnlessQuiet(Run& run);  // 200
void CountSeparators(Run& run);              // 500: the counting pass, run.quote_map
void LockStateFile(Run& run);                // 520
void AdvanceRotation(Run& run);              // 521: reads, advances, writes the temporary file
void ReplaceStateFile(Run& run);             // 550: the rename, then the lock goes
void ExtractQuote(Run& run);                 // 100: run.quote_text
void WriteAscFile(Run& run);    // 110: fills in run.settings.out_name when empty; run.encoding
void WriteAnsFile(Run& run);    // 112: run.encoding
void ShowCompletion(Run& run);  // 300

// The error trap's answer to a missing state file: writes the fresh state durably (at the step
// of the failure) and renames it at step 550, then sets the step back to 521 for the resumed
// AdvanceRotation. Run under the lock.
void RecoverStateFile(Run& run);

}  // namespace zelkam::stage
