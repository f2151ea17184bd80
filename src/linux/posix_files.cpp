#include "linux/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/failure.h"
#include "linux/posix_descriptor.h"
#include "linux/posix_direct_file.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"
#include "linux/posix_name_resolution.h"
#include "linux/posix_refusals.h"
#include "linux/posix_replacement.h"
#include "linux/posix_scratch_file.h"
#include "text/file_names.h"

namespace zelkam {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

// Entries that others put at a durable file's name, each removed in turn, or files that others
// renamed over a name being opened, before giving up.
constexpr int kMaxCreateAttempts = 100;

// Returns the descriptor, or -1 with errno set.
int CreateExclusive(const FoundEntry& where) {
  int fd;
  do {
    fd = ::openat(where.directory.get(), where.base.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Removes what stands at a durable file's name: a file or a link, or an empty directory.
// Returns 0 (also when nothing is there any more), or the errno that kept it.
int RemoveInTheWay(const FoundEntry& where) {
  if (::unlinkat(where.directory.get(), where.base.c_str(), 0) == 0 || errno == ENOENT) return 0;
  if (errno != EISDIR && errno != EPERM) return errno;
  if (::unlinkat(where.directory.get(), where.base.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
    return 0;
  if (errno == ENOTEMPTY || errno == EEXIST) RaiseDirectoryInTheWay(where.shown);
  return errno;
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

// The lock of a run's state file holds what it decided: the walk of the name is made once, and
// the read, the temporary, the rename and the directory's sync all happen where it led.
class PosixDirectoryLock final : public DirectoryLock {
 public:
  explicit PosixDirectoryLock(std::shared_ptr<const DecidedStateFile> decided)
      : decided_(std::move(decided)) {}
  std::weak_ptr<const DecidedStateFile> decided() const { return decided_; }

 private:
  std::shared_ptr<const DecidedStateFile> decided_;  // closing its directory releases the lock
};

Descriptor Copy(const Descriptor& fd) {
  const int copy = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) RaiseFileError(OpenForWritingError(errno, true), errno, {});
  return Descriptor(copy);
}

// The directory part of `name` as given ("" for a bare name): a temporary's name shares it
// with its state file's.
std::string_view FolderOf(std::string_view name) {
  return name.substr(0, LastComponentStart(name));
}

// `name` in the decided state file's directory: the file itself, or a file of the program's own
// (the temporary) named in the same directory part; nullopt for any other name.
std::optional<FoundEntry> InDecidedDirectory(const DecidedStateFile* decided,
                                             std::string_view name) {
  if (decided == nullptr || decided->refused || FolderOf(name) != FolderOf(decided->name)) {
    return std::nullopt;
  }
  FoundEntry entry{Copy(decided->directory), decided->base, std::nullopt, decided->shown};
  if (name != decided->name) {
    entry.base = std::string(name.substr(LastComponentStart(name)));
    entry.shown = std::string(FolderOf(decided->shown)) + entry.base;
  }
  struct stat st;
  if (::fstatat(entry.directory.get(), entry.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    entry.existing = st;
  }
  return entry;
}

// Forces the entries of `directory` (a rename into it, named `name`) to the medium, through
// `held` when that is the same directory open for reading.
void SyncDirectory(int directory, std::string_view name, const Descriptor* held) {
  struct stat here;
  struct stat locked;
  Descriptor opened;
  int fd = -1;
  if (held != nullptr && ::fstat(directory, &here) == 0 && ::fstat(held->get(), &locked) == 0 &&
      here.st_dev == locked.st_dev && here.st_ino == locked.st_ino) {
    fd = held->get();
  } else {
    opened = Descriptor(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() < 0) return;  // the rename itself is done; nothing more can be forced
    fd = opened.get();
  }
  // Some file systems cannot sync a directory (EINVAL); that is no failure of the rename.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    RaiseFileError(WriteError(errno), errno, name);
  }
}

// Opens the entry `find` finds for reading, after `judge` has looked at it. When another file
// takes the name between the finding and the opening (an editor saving by rename), the name is
// found and judged afresh: the file opened is always the one judged.
template <typename Find, typename Judge>
std::unique_ptr<InputFile> OpenFoundForReading(Find find, int flags, Judge judge) {
  for (int attempt = 0;; ++attempt) {
    const FoundEntry entry = find();
    if (!entry.existing) {
      RaiseFileError(OpenForReadingError(ENOENT, true), ENOENT, entry.shown);
    }
    judge(entry);
    if (S_ISDIR(entry.existing->st_mode)) {
      RaiseFileError(OpenForReadingError(EISDIR, true), EISDIR, entry.shown);
    }
    const int fd = OpenFound(entry, O_RDONLY | flags);
    if (fd < 0 && errno == ESTALE && attempt < kMaxCreateAttempts) continue;
    if (fd < 0 && errno == ESTALE) RaiseReplacedMeanwhileError();
    if (fd < 0) RaiseFileError(OpenForReadingError(errno, true), errno, entry.shown);
    Descriptor opened(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
      return std::make_unique<PosixInputFile>(std::move(opened), entry.shown, nullptr);
    return std::make_unique<PosixInputFile>(std::move(opened), entry.shown, &st);
  }
}

}  // namespace

std::unique_ptr<InputFile> PosixFiles::OpenForReading(std::string_view name) {
  RequireName(name);
  // A FIFO waits for its writer here, as cat waits.
  return OpenFoundForReading([&] { return FindEntry(name, LastComponent::kFollow); }, 0,
                             [](const FoundEntry&) {});
}

std::unique_ptr<InputFile> PosixFiles::OpenReplaceableForReading(std::string_view name) {
  RequireName(name);
  const std::shared_ptr<const DecidedStateFile> decided = decided_.lock();
  if (decided && decided->name == name && decided->refused) throw *decided->refused;
  const auto find = [&] {
    std::optional<FoundEntry> entry = InDecidedDirectory(decided.get(), name);
    return entry ? std::move(*entry) : FindEntry(name, LastComponent::kFollowAsGiven);
  };
  // Judged by what stands there before it is opened: a FIFO is never waited for, a device never
  // opened, and nothing of either is read. A file with other hard links may be another user's
  // name for a file the run may read, and no rename would keep those links.
  return OpenFoundForReading(find, O_NONBLOCK, [](const FoundEntry& entry) {
    if (!S_ISREG(entry.existing->st_mode) && !S_ISDIR(entry.existing->st_mode)) {
      RaiseNotARegularFile(entry.shown, KindOf(*entry.existing));
    }
    if (S_ISREG(entry.existing->st_mode) && entry.existing->st_nlink > 1) {
      RaiseHardLinkedStateFile(entry.shown);
    }
    if (IsMountPoint(entry.directory.get(), entry.base)) RaiseMountedStateFile(entry.shown);
  });
}

std::unique_ptr<OutputFile> PosixFiles::OpenForWriting(std::string_view name,
                                                       Durability durability) {
  RequireName(name);
  if (durability == Durability::kAtomic) {
    return OpenForReplacement(FindEntry(name, LastComponent::kFollow));
  }
  // A fresh file: the exclusive create never follows a link, and whatever already stands at the
  // name, a leftover, a planted link or an empty directory, is removed and the create tried
  // again. The name is not looked up first: only a create that finds it taken removes it.
  const std::shared_ptr<const DecidedStateFile> decided = decided_.lock();
  std::optional<FoundEntry> decided_where = InDecidedDirectory(decided.get(), name);
  FoundEntry where = decided_where ? std::move(*decided_where) : FindDirectoryOf(name);
  for (int attempt = 0;; ++attempt) {
    const int fd = CreateExclusive(where);
    if (fd >= 0) {
      return MakeDirectFile(Descriptor(fd), DirectWriting::kDurable, std::move(where.directory),
                            where.base, where.shown);
    }
    int err = errno;
    if (err == EEXIST && attempt < kMaxCreateAttempts) {
      if (err = RemoveInTheWay(where); err == 0) continue;
    }
    RaiseFileError(OpenForWritingError(err, true), err, where.shown);
  }
}

void PosixFiles::RenameFile(std::string_view old_name, std::string_view new_name) {
  RequireName(old_name);
  RequireName(new_name);
  // Both names exactly as given, in the directories their walks found, or in the one the state
  // file's lock decided: the program renames a file it made itself over a name of its own.
  const std::shared_ptr<const DecidedStateFile> decided = decided_.lock();
  std::optional<FoundEntry> decided_from = InDecidedDirectory(decided.get(), old_name);
  std::optional<FoundEntry> decided_to = InDecidedDirectory(decided.get(), new_name);
  const FoundEntry from = decided_from ? std::move(*decided_from) : FindDirectoryOf(old_name);
  const FoundEntry to = decided_to ? std::move(*decided_to) : FindDirectoryOf(new_name);
  if (::renameat(from.directory.get(), from.base.c_str(), to.directory.get(), to.base.c_str()) !=
      0) {
    const int err = errno;
    struct stat st;
    const bool old_exists =
        ::fstatat(from.directory.get(), from.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (err == EBUSY && old_exists) {
      // A mount point at the new name (a file bind-mounted there): no rename will ever replace it,
      // so the new file is of no use.
      ::unlinkat(from.directory.get(), from.base.c_str(), 0);
      RaiseBusyRename(from.shown, to.shown);
    }
    const bool directory_exists = ::fstat(to.directory.get(), &st) == 0 && st.st_nlink > 0;
    RaiseRenameError(err, old_exists, directory_exists, from.shown, to.shown);
  }
  SyncDirectory(to.directory.get(), to.shown, decided ? &decided->directory : nullptr);
}

std::unique_ptr<ScratchFile> PosixFiles::CreateScratchFile() {
  return CreateScratchFileIn(TemporaryDirectory());
}

bool PosixFiles::Exists(std::string_view name) {
  if (name.empty()) return false;
  try {
    const std::shared_ptr<const DecidedStateFile> decided = decided_.lock();
    if (std::optional<FoundEntry> entry = InDecidedDirectory(decided.get(), name)) {
      return entry->existing.has_value();
    }
    return FindEntry(name, LastComponent::kFollowAsGiven).existing.has_value();
  } catch (const Failure&) {
    return false;
  }
}

std::unique_ptr<DirectoryLock> PosixFiles::LockDirectoryOf(std::string_view name) {
  // The state file's entry is decided here, once: the name as given, a trusted link at it
  // followed to its target. The lock sits on the directory that holds that entry: it leaves no
  // file behind and survives the rename of the state file. A name that cannot be followed (a
  // link of another user) is refused when the file is read; the lock is then on the directory
  // the name itself stands in.
  auto decided = std::make_shared<DecidedStateFile>();
  decided->name = std::string(name);
  FoundEntry where;
  try {
    where = FindEntry(name, LastComponent::kFollowAsGiven);
  } catch (const Failure& failure) {
    decided->refused = failure;
    where = FindDirectoryOf(name);
  }
  const int fd = ::openat(where.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseLockError(errno, name);
  decided->directory = Descriptor(fd);
  decided->base = std::move(where.base);
  decided->shown = std::move(where.shown);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) RaiseLockError(errno, name);
  }
  auto lock = std::make_unique<PosixDirectoryLock>(std::move(decided));
  decided_ = lock->decided();
  return lock;
}

}  // namespace zelkam
