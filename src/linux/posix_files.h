// The file layer on Linux. Every name is walked by FindEntry (posix_name_resolution.h), which
// judges every link on the way; every failure is mapped to its error number by the functions of
// posix_file_errors.h, or raised with its own advice by those of posix_refusals.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/failure.h"
#include "linux/posix_descriptor.h"
#include "platform/files.h"

namespace zelkam {

// What LockDirectoryOf decided for a state file, held with its lock.
struct DecidedStateFile {
  std::string name;      // as given to LockDirectoryOf
  Descriptor directory;  // what holds the entry the name leads to, open for reading and locked
  std::string base;      // that entry's name there (a trusted link at the name followed)
  std::string shown;     // for messages: the name as the user would name it
  std::optional<Failure> refused;  // the name leads nowhere the run may go: raised at the read
};

class PosixFiles final : public Files {
 public:
  std::unique_ptr<InputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<InputFile> OpenReplaceableForReading(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Durability durability) override;
  void RenameFile(std::string_view old_name, std::string_view new_name) override;
  std::unique_ptr<ScratchFile> CreateScratchFile() override;
  bool Exists(std::string_view name) override;
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) override;

 private:
  std::weak_ptr<const DecidedStateFile> decided_;  // while the state file's lock is held
};

}  // namespace zelkam
