// The file layer on Linux. Every name is walked by FindEntry (posix_name_resolution.h), which
// judges every link on the way; every failure is mapped to its error number by the functions of
// posix_file_errors.h, or raised with its own advice by those of posix_refusals.h.
#pragma once

#include <memory>

#include "linux/posix_descriptor.h"
#include "platform/files.h"

namespace zelkam {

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
  std::weak_ptr<const Descriptor> locked_directory_;  // while locked
};

}  // namespace zelkam
