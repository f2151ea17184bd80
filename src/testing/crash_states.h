// What a power loss may leave of a directory, given the file operations a run issued
// (recording_files.h) and a persistence model: the rules of which operations not yet forced
// to the medium may have reached it, whole or in part, and in which order.
//
// The weak model is what POSIX promises and no more:
//   - the bytes of a write not yet forced by an fsync of its file may be lost, in whole or in
//     any of its pieces (kWeakPieceBytes each, smaller than any file a run writes, so that every
//     file can be torn), in any order; a write that makes a file longer may persist its new
//     length without its bytes, which then read as zeros; a cut may persist or not;
//   - a create, rename or unlink persists only once the directory is forced, and until then
//     any of them may persist without the others, also before writes issued earlier;
//   - fsync of a file forces its bytes and length, not its name.
// The ext4 data=ordered model (the default mount options, with delayed allocation and
// auto_da_alloc) is what that file system does:
//   - metadata (creates, renames, unlinks, cuts) goes through the journal in the order issued,
//     so a crash leaves a prefix of it; an fsync of a file or of the directory commits the
//     journal, and with it all metadata issued before;
//   - bytes that make a file longer get their blocks at writeback, in the transaction then
//     running: they become visible whole with the new length (page by page, in order), never
//     as zeros, and only after all metadata issued before them;
//   - bytes written over a file's old bytes go out page by page (kExt4PageBytes) at any time,
//     independent of the journal, except that a cut first writes the page that holds the new
//     end;
//   - a rename that replaces an existing file first allocates the blocks of the file renamed
//     (the rename-over heuristic), so the rename never persists before its bytes; a rename to a
//     name that was free has no such guard;
//   - fsync of a file forces its bytes and length and commits the journal.
// Overlapping writes to one file without an fsync between them are outside both models (a run
// never issues them); CrashStates rejects such a journal.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "testing/recording_files.h"

namespace zelkam::testing {

// A directory: name -> bytes.
using DirectoryImage = std::map<std::string, std::string>;

enum class PersistenceModel { kWeak, kExt4Ordered };

inline constexpr std::size_t kWeakPieceBytes = 8;
inline constexpr std::size_t kExt4PageBytes = 4096;

std::string_view ModelName(PersistenceModel model);

// The directory when every operation of `ops` reached the disk in order: what a killed
// process leaves.
DirectoryImage Replay(const DirectoryImage& before, std::span<const FileOperation> ops);

// Every distinct directory a power loss right after the last operation of `ops` may leave under
// `model`, when `before` was on the medium as the operations began. `combinations`, when given,
// counts the combinations of persisted operations looked at (several can give one directory).
std::set<DirectoryImage> CrashStates(const DirectoryImage& before,
                                     std::span<const FileOperation> ops, PersistenceModel model,
                                     std::size_t* combinations = nullptr);

}  // namespace zelkam::testing
