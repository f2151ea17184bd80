#include "check/collection_copy.h"

#include "core/failure.h"
#include "rotation/scan/quote_file_map.h"
#include "text/page_buffer.h"

namespace zelkam {
namespace {

constexpr std::size_t kCopyPiece = 64 * 1024;

[[noreturn]] void RefuseChange(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError, "the check changes nothing", std::string(name));
}

}  // namespace

CollectionCopy::CollectionCopy(Files& files, std::string_view name) : files_(files), name_(name) {
  std::unique_ptr<InputFile> file = files_.OpenForReading(name);
  if (file->Stamp().has_value()) return;
  copy_ = files_.CreateScratchFile();
  PageBuffer buffer(kCopyPiece);
  for (std::size_t n; (n = file->Read(buffer.data(), kCopyPiece)) != 0;) {
    copy_->Write(std::string_view(buffer.data(), n));
  }
}

std::unique_ptr<InputFile> CollectionCopy::OpenForReading(std::string_view name) {
  if (!copy_ || name != name_) return files_.OpenForReading(name);
  copy_->Seek(0);
  return std::make_unique<BorrowedInput>(*copy_);
}

std::unique_ptr<OutputFile> CollectionCopy::OpenForWriting(std::string_view name, Durability) {
  RefuseChange(name);
}

void CollectionCopy::RenameFile(std::string_view old_name, std::string_view) {
  RefuseChange(old_name);
}

std::unique_ptr<DirectoryLock> CollectionCopy::LockCurrentDirectory() { RefuseChange("."); }

}  // namespace zelkam
