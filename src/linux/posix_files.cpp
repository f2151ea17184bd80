#include "linux/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/failure.h"
#include "linux/posix_descriptor.h"
#include "linux/posix_direct_file.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"
#include "linux/posix_name_resolution.h"
#include "linux/posix_scratch_file.h"

namespace zelkam {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

void RequireName(std::string_view name) {
  if (name.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string_view name) : fd_(fd), name_(name) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    if (const int err = ReadSome(fd_.get(), buffer, size, got); err != 0) {
      RaiseFileError(ReadError(err), err, name_);
    }
    return got;
  }
  std::optional<FileStamp> Stamp() override { return StampOf(fd_.get()); }
  void Seek(std::uint64_t offset) override {
    if (const int err = SeekTo(fd_.get(), offset); err != 0) {
      RaiseFileError(ReadError(err), err, name_);
    }
  }

 private:
  Descriptor fd_;
  std::string name_;  // as the command line gave it, for the report of a failure
};

class PosixDirectoryLock final : public DirectoryLock {
 public:
  explicit PosixDirectoryLock(int fd) : fd_(fd) {}  // closing the descriptor releases the lock

 private:
  Descriptor fd_;
};

// Forces a directory's entries (a rename into it, named `name`) to the medium.
void SyncDirectoryOf(const std::string& path, std::string_view name) {
  Descriptor fd(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return;  // the rename itself is done; nothing more can be forced
  // Some file systems cannot sync a directory (EINVAL); that is no failure of the rename.
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
    RaiseFileError(WriteError(errno), errno, name);
  }
}

}  // namespace

std::unique_ptr<InputFile> PosixFiles::OpenForReading(std::string_view name) {
  RequireName(name);
  // Opened as spelled first: the directory is read for the letter case only when that fails.
  std::string path = SpelledPath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = errno;
  if (fd < 0 && (err == ENOENT || err == ENOTDIR)) {
    if (std::string resolved = ResolveName(name); resolved != path) {
      path = std::move(resolved);
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      err = errno;
    }
  }
  if (fd < 0) RaiseFileError(OpenForReadingError(err, ParentDirectoryExists(path)), err, name);
  auto file = std::make_unique<PosixInputFile>(fd, name);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    RaiseFileError(OpenForReadingError(EISDIR, true), EISDIR, name);
  }
  return file;
}

std::unique_ptr<OutputFile> PosixFiles::OpenForWriting(std::string_view name,
                                                       Durability durability) {
  RequireName(name);
  const std::string path = ResolveName(name);
  if (durability == Durability::kAtomic) return OpenForReplacement(path, sweeper_);
  // A fresh file: whatever stands at the name, a leftover or a planted link, is removed, and
  // the exclusive create never follows a link planted in between.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    RaiseFileError(OpenForWritingError(errno, ParentDirectoryExists(path)), errno, name);
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseFileError(OpenForWritingError(errno, ParentDirectoryExists(path)), errno, name);
  return MakeDirectFile(Descriptor(fd), DirectWriting::kDurable, path);
}

void PosixFiles::RenameFile(std::string_view old_name, std::string_view new_name) {
  RequireName(old_name);
  RequireName(new_name);
  const std::string old_path = ResolveName(old_name);
  const std::string new_path = ResolveName(new_name);
  if (::rename(old_path.c_str(), new_path.c_str()) != 0) {
    const int err = errno;
    struct stat st;
    RaiseRenameError(err, ::lstat(old_path.c_str(), &st) == 0, ParentDirectoryExists(new_path),
                     old_name, new_name);
  }
  SyncDirectoryOf(new_path, new_name);
}

std::unique_ptr<ScratchFile> PosixFiles::CreateScratchFile() {
  return CreateScratchFileIn(TemporaryDirectory());
}

bool PosixFiles::Exists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st;
  return ::lstat(ResolveName(name).c_str(), &st) == 0;
}

std::unique_ptr<DirectoryLock> PosixFiles::LockCurrentDirectory() {
  // The lock sits on the directory itself: it leaves no file behind and survives the rename
  // of the state file.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseLockError(errno);
  auto lock = std::make_unique<PosixDirectoryLock>(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) RaiseLockError(errno);
  }
  return lock;
}

}  // namespace zelkam
