// The quote file opened for a pass that later passes may follow. A regular file (one with a
// stamp) is read where it lies, and can be read again. Any other (a pipe, a FIFO, a process
// substitution, a device) can be read only once, so what the pass reads from it is copied on
// the way into a scratch file, which the later passes read instead. This is the one place that
// decides which collection is copied, and the one that copies it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "platform/files.h"

namespace zelkam {

class CollectionInput {
 public:
  // Opens `name`, and makes the scratch file when it is no regular file. Raises the errors of
  // OpenForReading, and those of the copy (below).
  CollectionInput(Files& files, std::string_view name);

  // Reads the next bytes as InputFile::Read does; for a collection that is copied they are
  // appended to the copy before they are returned. Raises the errors of Read, and those of the
  // copy: the error of the scratch file, with the collection's name as the file, a reason that
  // says where the copy goes and why the scratch file failed, and what to do as the advice.
  std::size_t Read(char* buffer, std::size_t size);
  // Reads the rest into the copy, for a collection that is copied; nothing for a regular file.
  void CopyRest();

  // The file's stamp when it was opened; nullopt for a collection that is copied.
  const std::optional<FileStamp>& stamp() const { return stamp_; }
  // True when the file still has that stamp (always for one that is copied).
  bool Unchanged() { return !stamp_ || file_->Stamp() == stamp_; }
  // The copy of what was read; null for a regular file.
  const std::shared_ptr<ScratchFile>& copy() const { return copy_; }
  // The open file, for reading it again without opening it by name: lent, or taken (then the
  // input reads no more).
  InputFile& file() { return *file_; }
  std::unique_ptr<InputFile> TakeFile() { return std::move(file_); }

 private:
  [[noreturn]] void RaiseCopyFailure(const Failure& failure) const;

  std::string name_;
  std::unique_ptr<InputFile> file_;
  std::optional<FileStamp> stamp_;
  std::shared_ptr<ScratchFile> copy_;
};

}  // namespace zelkam
