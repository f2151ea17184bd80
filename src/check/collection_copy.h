// The check reads a collection several times (its lines, the counting pass, the quotes); a
// collection that cannot be read twice (a pipe, a FIFO, a process substitution) is read once into
// a scratch file (rotation/scan/collection_input.h), and the passes read that: a regular file,
// which none of them copies again.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace zelkam {

// The file layer as the check sees it: `name` opens its copy when the collection had to be
// copied, and every other call goes to `files`. Writing, renaming and locking are refused with
// 75, so the check cannot change anything.
class CollectionCopy final : public Files {
 public:
  // Opens `name` and, when it is no regular file, copies it whole. Raises the errors of
  // CollectionInput.
  CollectionCopy(Files& files, std::string_view name);

  std::unique_ptr<InputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Durability) override;
  void RenameFile(std::string_view old_name, std::string_view new_name) override;
  std::unique_ptr<ScratchFile> CreateScratchFile() override { return files_.CreateScratchFile(); }
  bool Exists(std::string_view name) override { return files_.Exists(name); }
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view name) override;

 private:
  Files& files_;
  std::string name_;
  std::shared_ptr<ScratchFile> copy_;  // none for a regular file
};

}  // namespace zelkam
