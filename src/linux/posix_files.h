// The file layer on Linux. Names are resolved by ResolveName; every failure is mapped to its
// error number by the functions of file_errors.h.
#pragma once

#include <memory>
#include <string>

#include "linux/posix_descriptor.h"
#include "linux/posix_replacement.h"
#include "platform/files.h"

namespace zelkam {

class PosixFiles final : public Files {
 public:
  std::unique_ptr<InputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Durability durability) override;
  void RenameFile(std::string_view old_name, std::string_view new_name) override;
  std::unique_ptr<ScratchFile> CreateScratchFile() override;
  bool Exists(std::string_view name) override;
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) override;

 private:
  LeftoverSweeper sweeper_;
  std::weak_ptr<const Descriptor> locked_directory_;  // while locked
  std::string locked_path_;                           // its path, as DirectoryOf gives it
};

}  // namespace zelkam
