// Display files replaced whole: the new bytes go to a temporary file beside the old one, which is
// renamed over it at Close, so that a reader at any moment sees the old file or the new one,
// never a mix, a short file or none.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string_view>

#include "linux/posix_descriptor.h"
#include "linux/posix_name_resolution.h"
#include "platform/files.h"

namespace zelkam {

// Keeps track of the writers of temporary files in one directory, so that a killed run's
// leftovers are found without reading the directory on every run. Each writer, while it may have
// a temporary file there, holds a shared flock on the marker ".zelkam-writing" of that directory
// and has added one byte to it. A writer that finds the marker held by no one knows that the
// run that left it did not end, and sweeps; the last writer to go takes the marker away, and
// sweeps first when others came meanwhile (any of them may have been killed). A sweep removes
// every temporary file that no live writer holds an flock on. Where no marker can be made, every
// writer sweeps.
class LeftoverWatch {
 public:
  // Begins watching in the directory open as `directory`, which must stay open until the end.
  explicit LeftoverWatch(int directory);
  LeftoverWatch(LeftoverWatch&&) = default;
  LeftoverWatch& operator=(LeftoverWatch&&) = delete;
  ~LeftoverWatch();

 private:
  int directory_;
  Descriptor marker_;
};

// Where a display file is written, found once by FindEntry: its directory, held open so that
// every later step happens in the very directory that was judged, its name there, and the entry
// that stands there now (never a link: links have been followed); no entry for a new file.
using ReplacementTarget = FoundEntry;

// Opens the display file found for Durability::kAtomic, as files.h describes: a directory
// raises 75; a device or FIFO (75 at once when nobody reads it), a file with other hard links, a
// file mounted over its name, a file whose owner or group the process cannot give a new file,
// and a file in a directory that refuses new entries are written in place, and only when the
// file there is still the one that was found (else 75).
std::unique_ptr<OutputFile> OpenForReplacement(ReplacementTarget target);

// True for the names the temporary files are given: a hidden name no user file plausibly has.
bool IsTemporaryDisplayName(std::string_view name);

}  // namespace zelkam
