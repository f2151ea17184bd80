// The rotation state file "zelkam.inf" in the current directory: the index of the quote shown
// last and the separator count, one number a line.
//
// A run advances it under a lock on the directory, writes the new state to "zelkam.tmp", forces
// it to the disk and renames it over the old file, so that a crash at any moment leaves either
// the old or the new state, and concurrent runs each advance it once.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/run.h"

namespace zelkam {

inline constexpr std::string_view kStateFileName = "zelkam.inf";
inline constexpr std::string_view kTempStateFileName = "zelkam.tmp";

// The index after `stored_index` in a rotation over `count` quotes: one further, and back to 1
// when that passes the last quote or is below 1, so that every quote comes up in turn.
std::int32_t NextQuoteIndex(std::int64_t stored_index, std::int32_t count);

// The stage, in two halves so that the error trap can resume at the state file's open:
// BeginRotation counts the separators (step 500) and takes the lock (step 520);
// ContinueRotation reads the state file, advances, writes the temporary file (step 521) and
// renames it over the state file (step 550), then lets go of the lock.
// A missing state file raises 53 at step 521, which the trap answers with RecoverStateFile.
void BeginRotation(Run& run);
void ContinueRotation(Run& run);

inline void UpdateRotation(Run& run) {
  BeginRotation(run);
  ContinueRotation(run);
}

// Creates the fresh state file (index 0, count 1) the same durable way; run under the lock.
void RecoverStateFile(Run& run);

}  // namespace zelkam
