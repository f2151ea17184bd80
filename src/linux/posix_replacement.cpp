#include "linux/posix_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "core/failure.h"
#include "linux/posix_descriptor.h"
#include "linux/posix_direct_file.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"
#include "linux/posix_name_resolution.h"

namespace zelkam {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinkHops = 40;       // the kernel's own limit on links in one path
constexpr int kMaxNameAttempts = 100;  // fresh names tried before giving up
constexpr std::string_view kTempPrefix = ".zelkam-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;  // hex digits of 64 random bits

// Where a display file is written: its directory, held open so that every later step happens
// in that same directory, and its name there; `existing` is the entry that stands there now
// (never a link: links have been followed).
struct Target {
  Descriptor directory;
  std::string base;
  std::optional<struct stat> existing;
};

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Descriptor OpenDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    RaiseFileError(OpenForWritingError(errno, false), errno,
                   {});  // ENOENT: the directory is missing
  return Descriptor(fd);
}

// A link may be followed when the process's user or the owner of the file it leads to made it:
// a link planted by anyone else must never make this run overwrite a file it should not.
void RequireTrustedLink(int directory, const std::string& base, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return;
  struct stat target;
  if (::fstatat(directory, base.c_str(), &target, 0) == 0 && target.st_uid == link.st_uid) return;
  RaiseFileError(OpenForWritingError(EACCES, true), EACCES, {});
}

std::string ReadLink(int directory, const std::string& base) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlinkat(directory, base.c_str(), buffer, sizeof buffer);
  if (n < 0) RaiseFileError(OpenForWritingError(errno, true), errno, {});
  if (static_cast<std::size_t>(n) == sizeof buffer)
    RaiseFileError(OpenForWritingError(ENAMETOOLONG, true), ENAMETOOLONG, {});
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Follows links at `path` to the entry that is really written.
Target FindTarget(std::string path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    Target target{OpenDirectory(DirectoryOf(path)), BaseOf(path), std::nullopt};
    if (target.base.empty() || target.base == "." || target.base == "..") {
      RaiseFileError(OpenForWritingError(EISDIR, true), EISDIR, {});
    }
    struct stat st;
    if (::fstatat(target.directory.get(), target.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) RaiseFileError(OpenForWritingError(errno, true), errno, {});
      return target;  // a new file
    }
    if (!S_ISLNK(st.st_mode)) {
      target.existing = st;
      return target;
    }
    RequireTrustedLink(target.directory.get(), target.base, st);
    const std::string link = ReadLink(target.directory.get(), target.base);
    path = !link.empty() && link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  RaiseFileError(OpenForWritingError(ELOOP, true), ELOOP, {});
}

std::unique_ptr<OutputFile> OpenInPlace(const Target& target) {
  int fd;
  do {
    fd = ::openat(target.directory.get(), target.base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseFileError(OpenForWritingError(errno, true), errno, {});
  return MakeDirectFile(Descriptor(fd), DirectWriting::kInPlace, target.base);
}

// True while `name` in `directory` is the file open as `fd`.
bool NameLeadsTo(int directory, const std::string& name, int fd) {
  struct stat by_name;
  struct stat by_fd;
  return ::fstatat(directory, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &by_fd) == 0 && by_name.st_dev == by_fd.st_dev &&
         by_name.st_ino == by_fd.st_ino;
}

std::string TemporaryName() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);  // still unique enough: O_EXCL decides
    bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kTempPrefix);
  for (std::size_t i = 0; i < kTempDigits; ++i) name += kHex[(bits >> (4 * i)) & 0xf];
  name += kTempSuffix;
  return name;
}

// A temporary file of a fresh name in the directory, locked.
struct Temporary {
  Descriptor fd;
  std::string name;
};

// Returns 0, or the errno that refused the file.
int CreateTemporary(int directory, Temporary& out) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string name = TemporaryName();
    const int fd = ::openat(directory, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return errno;
    }
    Descriptor file(fd);
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Another run's sweep may have taken the file before the lock was held: then start again.
    if (NameLeadsTo(directory, name, fd)) {
      out = Temporary{std::move(file), std::move(name)};
      return 0;
    }
  }
  return EEXIST;
}

// Gives the new file the old one's owner, group and permission bits; false when the process
// may not.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
  struct stat mine;
  if (::fstat(fd, &mine) != 0) return false;
  const bool chown = mine.st_uid != old.st_uid || mine.st_gid != old.st_gid;
  if (chown && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  // A change of owner clears the set-id bits, so the bits are set again after one.
  const mode_t bits = old.st_mode & kPermissionBits;
  return (!chown && (mine.st_mode & kPermissionBits) == bits) || ::fchmod(fd, bits) == 0;
}

class PosixReplacedFile final : public OutputFile {
 public:
  // `force` asks for the bytes to be forced to the medium before the rename.
  PosixReplacedFile(Descriptor directory, std::string base, Temporary temporary, Descriptor lock,
                    bool force)
      : directory_(std::move(directory)),
        base_(std::move(base)),
        fd_(std::move(temporary.fd)),
        temporary_(std::move(temporary.name)),
        lock_(std::move(lock)),
        force_(force) {}
  // Abandoned, or failed: the old file stays as it was, and the temporary file goes.
  ~PosixReplacedFile() override {
    if (!temporary_.empty()) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  }

  void Write(std::string_view bytes) override {
    pending_ += bytes;
    if (pending_.size() >= kWriteChunk) WritePending();
  }

  void Close() override {
    WritePending();
    if (force_ && ::fsync(fd_.get()) != 0) RaiseFileError(WriteError(errno), errno, {});
    // Closing reports what a network file system could not write; the lock stays on the second
    // descriptor until the rename, so that no sweep takes the file in between.
    if (const int err = fd_.Reset(); err != 0) RaiseFileError(WriteError(err), err, {});
    if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), base_.c_str()) != 0) {
      const int err = errno;
      struct stat st;
      const bool old_exists =
          ::fstatat(directory_.get(), temporary_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      const bool directory_exists = ::fstat(directory_.get(), &st) == 0 && st.st_nlink > 0;
      RaiseFileError(RenameError(err, old_exists, directory_exists), err, {});
    }
    temporary_.clear();
    lock_.Reset();
  }

 private:
  void WritePending() {
    if (const int err = WriteAll(fd_.get(), pending_); err != 0)
      RaiseFileError(WriteError(err), err, {});
    pending_.clear();
  }

  Descriptor directory_;
  std::string base_;
  Descriptor fd_;
  std::string temporary_;  // its name, until the rename has given it the display name
  Descriptor lock_;        // a second descriptor of the temporary file, holding the flock
  bool force_;
  std::string pending_;
};

// Removes the file `name` when no live run holds it.
void RemoveIfLeftOver(int directory, const std::string& name) {
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const Descriptor file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;  // a live run is writing it
  if (NameLeadsTo(directory, name, fd)) ::unlinkat(directory, name.c_str(), 0);
}

}  // namespace

bool IsTemporaryDisplayName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempDigits + kTempSuffix.size() ||
      !name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) {
    return false;
  }
  const std::string_view digits = name.substr(kTempPrefix.size(), kTempDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void LeftoverSweeper::SweepOnce(int directory_fd) {
  struct stat st;
  if (::fstat(directory_fd, &st) != 0 || !swept_.insert({st.st_dev, st.st_ino}).second) return;
  const int listing = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;  // a directory that cannot be listed keeps its leftovers; they disturb no run
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTemporaryDisplayName(entry->d_name)) RemoveIfLeftOver(directory_fd, entry->d_name);
  }
  ::closedir(dir);
}

std::unique_ptr<OutputFile> OpenForReplacement(const std::string& path, LeftoverSweeper& sweeper) {
  Target target = FindTarget(path);
  if (target.existing) {
    const struct stat& st = *target.existing;
    if (S_ISDIR(st.st_mode)) RaiseFileError(OpenForWritingError(EISDIR, true), EISDIR, {});
    // A device or FIFO is written as it always was; nothing is created beside it.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return OpenInPlace(target);
    // A file this run may not write stays refused, though the directory would take a new one.
    if (::faccessat(target.directory.get(), target.base.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseFileError(OpenForWritingError(errno, true), errno, {});
    }
  }
  sweeper.SweepOnce(target.directory.get());
  Temporary temporary;
  if (const int err = CreateTemporary(target.directory.get(), temporary); err != 0) {
    // A writable file in a directory that takes no new entries (not the run's to write, or
    // read-only around a file mounted writable on its own): written where it stands.
    if (target.existing && (err == EACCES || err == EPERM || err == EROFS)) {
      return OpenInPlace(target);
    }
    RaiseFileError(OpenForWritingError(err, true), err, {});
  }
  const int lock = ::fcntl(temporary.fd.get(), F_DUPFD_CLOEXEC, 0);
  if (lock < 0 || (target.existing && !KeepOwnerAndMode(temporary.fd.get(), *target.existing))) {
    const int err = errno;
    ::unlinkat(target.directory.get(), temporary.name.c_str(), 0);
    if (lock >= 0) {
      ::close(lock);
      return OpenInPlace(target);  // the owner cannot be kept
    }
    RaiseFileError(OpenForWritingError(err, true), err, {});
  }
  // A rename over an old file is not forced: ext4 (data=ordered, auto_da_alloc) writes the
  // renamed file's blocks before the rename commits, so a power loss leaves the old file or the
  // new one. A rename to a free name has no such guard: the name could come back empty. A file
  // new at its name is therefore forced first, which costs one fsync for its first run only.
  const bool force = !target.existing;
  return std::make_unique<PosixReplacedFile>(std::move(target.directory), target.base,
                                             std::move(temporary), Descriptor(lock), force);
}

}  // namespace zelkam
