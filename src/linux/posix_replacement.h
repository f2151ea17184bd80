// Display files replaced whole: the new bytes go to a temporary file beside the old one, which is
// renamed over it at Close, so that a reader at any moment sees the old file or the new one,
// never a mix, a short file or none.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "linux/posix_descriptor.h"
#include "platform/files.h"

namespace zelkam {

// Removes, once per directory and process, the temporary files that killed runs left there.
// Every writer holds an flock on its temporary file while it exists, so a file that can be locked
// is a leftover; one that cannot belongs to a live run and stays.
class LeftoverSweeper {
 public:
  void SweepOnce(int directory_fd);

 private:
  std::set<std::pair<dev_t, ino_t>> swept_;
};

// Where a display file is written, found once: its directory, held open so that every later step
// happens in the very directory that was judged, its name there, and the entry that stands there
// now (never a link: links have been followed); no entry for a new file.
struct ReplacementTarget {
  Descriptor directory;
  std::string base;
  std::optional<struct stat> existing;
};

// Follows `path` (resolved already) to the entry that is really written, looking up every name
// once, on the descriptor of the directory that holds it, and following no link implicitly. A
// link among the directories is followed as the system would. A link at the display name, and
// each link it leads to, is followed when it belongs to the process's user or to the owner of
// the file the chain ends at; any other, or one whose chain ends nowhere, raises 75 with a reason
// that says so. A directory at the end raises 75 later, when it is opened. Raises the errors of
// OpenForWriting (52 and 64 aside: 64 also for a link chain too long).
ReplacementTarget FindReplacementTarget(const std::string& path);

// FindReplacementTarget for a name as the command line gives it, resolved as ResolveName has it
// but without looking at a bare name twice.
ReplacementTarget FindReplacementTargetOf(std::string_view name);

// Opens the display file found for Durability::kAtomic, as files.h describes: a directory
// raises 75; a device or FIFO, a file with other hard links, a file whose owner or group the
// process cannot give a new file, and a file in a directory that refuses new entries are written
// in place, and only when the file there is still the one that was found (else 75).
std::unique_ptr<OutputFile> OpenForReplacement(ReplacementTarget target, LeftoverSweeper& sweeper);

// Both steps at once.
std::unique_ptr<OutputFile> OpenForReplacement(const std::string& path, LeftoverSweeper& sweeper);

// True for the names the temporary files are given: a hidden name no user file plausibly has.
bool IsTemporaryDisplayName(std::string_view name);

}  // namespace zelkam
