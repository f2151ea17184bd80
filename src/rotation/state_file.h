// The rotation state file, "zelkam.inf" in the current directory unless the run names another
// (--state): the index of the quote shown last and the quote count, one number a line.
//
// A run advances it under a lock on the directory that holds it, writes the new state to
// "zelkam.tmp" in that directory, forces it to the disk and renames it over the old file, so that
// a crash at any moment leaves either the old or the new state, and concurrent runs each advance
// it once; runs with two state files in one directory take turns too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "rotation/rotation_state.h"

namespace zelkam {

inline constexpr std::string_view kStateFileName = "zelkam.inf";
inline constexpr std::string_view kTempStateFileName = "zelkam.tmp";

// The state file's name and its temporary's, which lies in the same directory.
struct StateFileNames {
  std::string state;
  std::string temporary;
};

// The names for the state file `name`, used as typed (a directory part included, never
// upper-cased), or for "zelkam.inf" in the current directory when `name` is empty.
StateFileNames StateFileNamesFor(std::string_view name);

// True when `name`'s last component is the temporary's name in any letter case: such a state
// file would be its own temporary.
bool IsTemporaryStateName(std::string_view name);

// The index after `stored_index` in a rotation over `count` quotes: one further, and back to 1
// when that passes the last quote or is below 1, so that every quote comes up in turn.
std::int32_t NextQuoteIndex(std::int64_t stored_index, std::int32_t count);

// The index stored in the state file. Both numbers must be there, but only the index is
// returned: the fresh count replaces the stored one. Raises the file layer's errors (53 when the
// file is missing, 75 when it is no regular file of its own) and the number reader's (13, 6,
// 62).
std::int32_t ReadStoredIndex(Files& files, const StateFileNames& names);

// Writes the state to the temporary state file and forces it to the disk. Raises the file
// layer's errors; a temporary file that could not be written whole is not left behind.
void WriteTemporaryState(Files& files, const StateFileNames& names, const RotationState& state);

// Writes the state of a fresh rotation (index 0, count 1) to the temporary state file, the same
// durable way.
void WriteFreshTemporaryState(Files& files, const StateFileNames& names);

// Renames the temporary state file over the state file. Raises the rename's errors.
void RenameTemporaryState(Files& files, const StateFileNames& names);

}  // namespace zelkam
