/*
 * Passes a collection's bytes to the caller and, when the opened file has no stamp, appends them
 * to a scratch file too. The constructor settles which, and Read and CopyRest then go by copy_
 * alone. Scratch file failures are reworded by RaiseCopyFailure.
 */
#include "rotation/scan/collection_input.h"

#include "core/failure.h"
#include "rotation/scan/separator_scan.h"
#include "text/page_buffer.h"

namespace zelkam {
namespace {

constexpr std::string_view kOrAsAFile = ", or give the collection as a regular file";

}  // namespace

// stamp_ is read through file_, so file_ must stay declared before it in the class.
CollectionInput::CollectionInput(Files& files, std::string_view name)
    : name_(name), file_(files.OpenForReading(name)), stamp_(file_->Stamp()) {
  if (stamp_) return;
  try {
    copy_ = files.CreateScratchFile();
  } catch (const Failure& failure) {
    RaiseCopyFailure(failure);
  }
}

std::size_t CollectionInput::Read(char* buffer, std::size_t size) {
  // Outside the try, so that the collection's own read errors are not reported as copy failures.
  const std::size_t n = file_->Read(buffer, size);
  if (copy_ && n != 0) {
    try {
      copy_->Write(std::string_view(buffer, n));
    } catch (const Failure& failure) {
      RaiseCopyFailure(failure);
    }
  }
  return n;
}

void CollectionInput::CopyRest() {
  if (!copy_) return;
  PageBuffer buffer(SeparatorScanner::kReadSize);
  // Read does the copying; the buffer's contents are dropped.
  while (Read(buffer.data(), buffer.size()) != 0) {
  }
}

// The scratch file's failure names its directory; the person who reads it needs to know that it
// holds the collection, why, and how to do without it.
void CollectionInput::RaiseCopyFailure(const Failure& failure) const {
  // An empty part takes its punctuation with it; "/tmp" and "Permission denied" give "$TMPDIR
  // (/tmp): Permission denied".
  const std::string where = failure.file().empty() ? "" : " (" + failure.file() + ")";
  const std::string instead = failure.error() == ErrorNumber::kDiskFull
                                  ? "set TMPDIR to a larger file system"
                                  : "set TMPDIR to a directory the run may write in";
  const std::string why = failure.reason().empty() ? "" : ": " + failure.reason();
  Raise(failure.error(), "is not a regular file, so it is copied to $TMPDIR" + where + why, name_,
        instead + std::string(kOrAsAFile));
}

}  // namespace zelkam
