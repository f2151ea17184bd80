// Files written straight through one descriptor: the durable state file, and the display files
// where they cannot be replaced (a device, a file with other hard links, a file whose owner the
// run cannot give a new file, a directory that refuses new entries).
#pragma once

#include <memory>
#include <string>

#include "linux/posix_descriptor.h"
#include "platform/files.h"

namespace zelkam {

enum class DirectWriting {
  kInPlace,  // written over from its first byte; a regular file is cut at the new end at Close
             // or when abandoned, so that it holds exactly what was written
  kDurable,  // a fresh file: Close forces it to the medium, and removes the entry `base` of
             // `directory` again when it could not be written whole
};

// `shown` names the file in the failures raised.
std::unique_ptr<OutputFile> MakeDirectFile(Descriptor fd, DirectWriting how, Descriptor directory,
                                           std::string base, std::string shown);

}  // namespace zelkam
