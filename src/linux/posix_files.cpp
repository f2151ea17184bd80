#include "linux/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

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

// Entries that others put at a durable file's name, each removed in turn, before giving up.
constexpr int kMaxCreateAttempts = 100;

// Returns the descriptor, or -1 with errno set.
int CreateExclusive(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void RequireName(std::string_view name) {
  if (name.empty()) Raise(ErrorNumber::kBadFileNameOrNumber);
}

class PosixInputFile final : public InputFile {
 public:
  // `opened` is what fstat told of the file right after the open, or null.
  PosixInputFile(Descriptor fd, std::string_view name, const struct stat* opened)
      : fd_(std::move(fd)), name_(name), unread_(opened != nullptr) {
    if (opened != nullptr) opened_stamp_ = StampOf(*opened);
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    unread_ = false;
    std::size_t got = 0;
    if (const int err = ReadSome(fd_.get(), buffer, size, got); err != 0) {
      RaiseFileError(ReadError(err), err, name_);
    }
    return got;
  }
  // Until the first read or seek, the stamp of the open is the stamp before any reading: a
  // change from then on shows in a later stamp all the same, so it is not asked for again.
  std::optional<FileStamp> Stamp() override {
    if (std::exchange(unread_, false)) return opened_stamp_;
    return StampOf(fd_.get());
  }
  void Seek(std::uint64_t offset) override {
    unread_ = false;
    if (const int err = SeekTo(fd_.get(), offset); err != 0) {
      RaiseFileError(ReadError(err), err, name_);
    }
  }

 private:
  Descriptor fd_;
  std::string name_;  // as the command line gave it, for the report of a failure
  bool unread_;       // nothing read, sought or stamped since the open's fstat
  std::optional<FileStamp> opened_stamp_;
};

class PosixDirectoryLock final : public DirectoryLock {
 public:
  // Closing the descriptor, when the lock goes, releases the lock.
  explicit PosixDirectoryLock(int fd) : fd_(std::make_shared<Descriptor>(fd)) {}
  std::weak_ptr<const Descriptor> descriptor() const { return fd_; }

 private:
  std::shared_ptr<const Descriptor> fd_;
};

// Forces a directory's entries (a rename into it, named `name`) to the medium: the directory
// open as `held`, or else the one that holds `path`, opened for it.
void SyncDirectory(const std::string& path, std::string_view name, const Descriptor* held) {
  Descriptor opened;
  if (held == nullptr) {
    opened = Descriptor(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() < 0) return;  // the rename itself is done; nothing more can be forced
  }
  const int fd = held != nullptr ? held->get() : opened.get();
  // Some file systems cannot sync a directory (EINVAL); that is no failure of the rename.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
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
  Descriptor opened(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::make_unique<PosixInputFile>(std::move(opened), name, nullptr);
  if (S_ISDIR(st.st_mode)) RaiseFileError(OpenForReadingError(EISDIR, true), EISDIR, name);
  return std::make_unique<PosixInputFile>(std::move(opened), name, &st);
}

std::unique_ptr<OutputFile> PosixFiles::OpenForWriting(std::string_view name,
                                                       Durability durability) {
  RequireName(name);
  if (durability == Durability::kAtomic) {
    return OpenForReplacement(FindReplacementTargetOf(name), sweeper_);
  }
  const std::string path = ResolveName(name);
  // A fresh file: the exclusive create never follows a link, and whatever already stands at the
  // name, a leftover or a planted link, is removed and the create tried again. Only a name that
  // is taken is unlinked: an unlink that finds nothing changes nothing.
  for (int attempt = 0;; ++attempt) {
    const int fd = CreateExclusive(path);
    if (fd >= 0) return MakeDirectFile(Descriptor(fd), DirectWriting::kDurable, path);
    int err = errno;
    if (err == EEXIST && attempt < kMaxCreateAttempts) {
      if (::unlink(path.c_str()) == 0 || errno == ENOENT) continue;
      err = errno;
    }
    RaiseFileError(OpenForWritingError(err, ParentDirectoryExists(path)), err, name);
  }
}

void PosixFiles::RenameFile(std::string_view old_name, std::string_view new_name) {
  RequireName(old_name);
  RequireName(new_name);
  // The old name as spelled first: the rename itself tells whether it exists so, and only when
  // it does not is the name resolved in another letter case.
  std::string old_path = SpelledPath(old_name);
  const std::string new_path = ResolveName(new_name);
  int err = ::rename(old_path.c_str(), new_path.c_str()) == 0 ? 0 : errno;
  if (err == ENOENT || err == ENOTDIR) {
    if (std::string resolved = ResolveName(old_name); resolved != old_path) {
      old_path = std::move(resolved);
      err = ::rename(old_path.c_str(), new_path.c_str()) == 0 ? 0 : errno;
    }
  }
  if (err != 0) {
    struct stat st;
    RaiseRenameError(err, ::lstat(old_path.c_str(), &st) == 0, ParentDirectoryExists(new_path),
                     old_name, new_name);
  }
  // A rename in the locked directory under the run's lock forces the directory through the
  // lock's descriptor: that directory too, opened for reading the same way.
  const std::shared_ptr<const Descriptor> held = locked_directory_.lock();
  SyncDirectory(new_path, new_name,
                held && DirectoryOf(new_path) == locked_path_ ? held.get() : nullptr);
}

std::unique_ptr<ScratchFile> PosixFiles::CreateScratchFile() {
  return CreateScratchFileIn(TemporaryDirectory());
}

bool PosixFiles::Exists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st;
  return ::lstat(ResolveName(name).c_str(), &st) == 0;
}

std::unique_ptr<DirectoryLock> PosixFiles::LockDirectoryOf(std::string_view name) {
  // The lock sits on the directory itself: it leaves no file behind and survives the rename
  // of the state file.
  std::string directory = DirectoryOf(ResolveName(name));
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseLockError(errno, name);
  auto lock = std::make_unique<PosixDirectoryLock>(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) RaiseLockError(errno, name);
  }
  locked_directory_ = lock->descriptor();
  locked_path_ = std::move(directory);
  return lock;
}

}  // namespace zelkam
