/*
 * Wraps a file layer so that the passes over one collection share a single reading of it: opening
 * that name hands out the copy made in the constructor, if one was needed, while other reads pass
 * through. Calls that would write, rename or lock raise before anything reaches `files_`.
 */
#include "check/collection_copy.h"

#include "core/failure.h"
#include "rotation/scan/collection_input.h"
#include "rotation/scan/quote_file_map.h"

namespace zelkam {
namespace {

[[noreturn]] void RefuseChange(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError, "the check changes nothing", std::string(name));
}

}  // namespace

CollectionCopy::CollectionCopy(Files& files, std::string_view name) : files_(files), name_(name) {
  CollectionInput input(files_, name);
  input.CopyRest();
  copy_ = input.copy();
}

std::unique_ptr<InputFile> CollectionCopy::OpenForReading(std::string_view name) {
  if (!copy_ || name != name_) return files_.OpenForReading(name);
  // Every opening borrows the same scratch file, so a pass must be done reading before the name is
  // opened again: this rewind moves its position too.
  copy_->Seek(0);
  return std::make_unique<BorrowedInput>(*copy_);
}

std::unique_ptr<OutputFile> CollectionCopy::OpenForWriting(std::string_view name, Durability) {
  RefuseChange(name);
}

void CollectionCopy::RenameFile(std::string_view old_name, std::string_view) {
  RefuseChange(old_name);
}

std::unique_ptr<DirectoryLock> CollectionCopy::LockDirectoryOf(std::string_view name) {
  RefuseChange(name);
}

}  // namespace zelkam
