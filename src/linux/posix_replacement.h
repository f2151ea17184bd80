// Display files replaced whole: the new bytes go to a temporary file beside the old one, which is
// renamed over it at Close, so that a reader at any moment sees the old file or the new one,
// never a mix, a short file or none.
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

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

// Opens the file at `path` (resolved already) for Durability::kAtomic, as files.h describes:
// a symbolic link is followed to its target, in the target's directory, when it belongs to the
// process's user or to the target's owner (else 75); a directory raises 75; a device or FIFO, a
// file with other hard links, a file whose owner or group the process cannot give a new file,
// and a file in a directory that refuses new entries are written in place. Raises the errors of
// OpenForWriting (52 and 64 aside: 64 also for a link chain too long).
std::unique_ptr<OutputFile> OpenForReplacement(const std::string& path, LeftoverSweeper& sweeper);

// True for the names the temporary files are given: a hidden name no user file plausibly has.
bool IsTemporaryDisplayName(std::string_view name);

}  // namespace zelkam
