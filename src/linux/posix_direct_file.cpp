#include "linux/posix_direct_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"

namespace zelkam {
namespace {

// A file written in place is written over its old bytes, and whatever of them lies past the new
// end is cut off when the file is closed or abandoned: it then holds what was written and
// nothing else, as if it had been emptied at the open, without freeing and allocating its blocks.
class PosixDirectFile final : public OutputFile {
 public:
  PosixDirectFile(Descriptor fd, DirectWriting how, Descriptor directory, std::string base,
                  std::string shown)
      : fd_(std::move(fd)),
        how_(how),
        directory_(std::move(directory)),
        base_(std::move(base)),
        shown_(std::move(shown)) {
    struct stat st;
    if (how_ == DirectWriting::kInPlace && ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      old_size_ = static_cast<std::uint64_t>(st.st_size);
    }
  }
  ~PosixDirectFile() override {
    if (fd_.get() >= 0) CutOldBytes();  // abandoned by a failing stage: no old bytes stay
  }

  void Write(std::string_view bytes) override {
    pending_ += bytes;
    if (pending_.size() >= kWriteChunk) WritePending();
  }

  void Close() override {
    try {
      WritePending();
      if (const int err = CutOldBytes(); err != 0) RaiseFileError(WriteError(err), err, shown_);
      if (how_ == DirectWriting::kDurable && ::fsync(fd_.get()) != 0)
        RaiseFileError(WriteError(errno), errno, shown_);
      if (const int err = fd_.Reset(); err != 0) RaiseFileError(WriteError(err), err, shown_);
    } catch (const Failure&) {
      // A temporary file that did not reach the disk whole is of no use to anyone.
      if (how_ == DirectWriting::kDurable) ::unlinkat(directory_.get(), base_.c_str(), 0);
      throw;
    }
  }

 private:
  void WritePending() {
    const int err = WriteAll(fd_.get(), pending_);
    // What a failed write left is not known: the file ends where the bytes known written end.
    if (err != 0) {
      CutOldBytes();
      RaiseFileError(WriteError(err), err, shown_);
    }
    written_ += pending_.size();
    pending_.clear();
  }

  // Returns ftruncate's errno, 0 on success or when there is nothing to cut.
  int CutOldBytes() {
    if (written_ >= old_size_) return 0;  // written over all of them
    old_size_ = 0;
    while (::ftruncate(fd_.get(), static_cast<off_t>(written_)) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  Descriptor fd_;
  DirectWriting how_;
  Descriptor directory_;  // the directory that holds the file, for removing a durable one
  std::string base_;      // its name there
  std::string shown_;     // its name for messages
  std::string pending_;
  std::uint64_t written_ = 0;   // bytes known to be in the file from its start
  std::uint64_t old_size_ = 0;  // of an old regular file, whose bytes past written_ must go
};

}  // namespace

std::unique_ptr<OutputFile> MakeDirectFile(Descriptor fd, DirectWriting how, Descriptor directory,
                                           std::string base, std::string shown) {
  return std::make_unique<PosixDirectFile>(std::move(fd), how, std::move(directory),
                                           std::move(base), std::move(shown));
}

}  // namespace zelkam
