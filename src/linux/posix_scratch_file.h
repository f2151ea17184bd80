// The unnamed scratch file on Linux: O_TMPFILE where the file system has it, else a file that
// is removed as soon as it is made. Its writes stop at the reserve of platform/scratch_space.h,
// the free space told by fstatvfs on its own descriptor (a file system that tells no size, or a
// quota, which fstatvfs does not show, stops it only by its failed write).
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace zelkam {

// The directory of temporary files: $TMPDIR when it names an absolute path, else /tmp.
std::string TemporaryDirectory();

// A scratch file in `directory`. Raises OpenForWriting's errors, `directory` named as the file.
std::unique_ptr<ScratchFile> CreateScratchFileIn(const std::string& directory);

}  // namespace zelkam
