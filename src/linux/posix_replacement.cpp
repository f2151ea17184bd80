#include "linux/posix_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "core/failure.h"
#include "linux/posix_descriptor.h"
#include "linux/posix_direct_file.h"
#include "linux/posix_directory.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"
#include "linux/posix_name_resolution.h"
#include "linux/posix_refusals.h"

namespace zelkam {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxNameAttempts = 100;  // fresh names tried before giving up
constexpr std::string_view kTempPrefix = ".zelkam-";
// Stands in a directory while runs write display files there (see LeftoverWatch).
constexpr const char* kWritingMarker = ".zelkam-writing";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;  // hex digits of 64 random bits

// Writes the existing file where it stands. The name is opened without following a link, and
// the file opened must be the one that was judged: one put there since is not written. The open
// does not wait: a FIFO nobody reads fails at once; once open, the writes block as usual.
std::unique_ptr<OutputFile> OpenInPlace(ReplacementTarget& target) {
  const int fd = OpenFound(target, O_WRONLY | O_NONBLOCK);
  if (fd < 0 && errno == ESTALE) RaiseReplacedMeanwhileError();
  if (fd < 0) {
    if (errno == ENXIO && S_ISFIFO(target.existing->st_mode)) RaiseUnreadFifo(target.shown);
    RaiseAtTheName(errno, target.shown);
  }
  Descriptor file(fd);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    RaiseAtTheName(errno, target.shown);
  return MakeDirectFile(std::move(file), DirectWriting::kInPlace, std::move(target.directory),
                        target.base, target.shown);
}

// True while `name` in `directory` is the file open as `fd`, which `by_fd` then describes.
bool NameLeadsTo(int directory, const std::string& name, int fd, struct stat& by_fd) {
  struct stat by_name;
  return ::fstatat(directory, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &by_fd) == 0 && by_name.st_dev == by_fd.st_dev &&
         by_name.st_ino == by_fd.st_ino;
}
bool NameLeadsTo(int directory, const std::string& name, int fd) {
  struct stat by_fd;
  return NameLeadsTo(directory, name, fd, by_fd);
}

// 64 random bits, drawn once for the process.
std::uint64_t ProcessSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);  // still unique enough: O_EXCL decides
      bits =
          static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    }
    return bits;
  }();
  return seed;
}

// SplitMix64's finaliser: a bijection, so that the process's names differ from one another, and
// each bit of the result depends on every bit of the seed and of the count.
std::uint64_t Mixed(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// Names from one draw a process: the seed is random, and the n-th name is the mix of seed plus n
// times the golden ratio's 64-bit constant (SplitMix64). The first name cannot be guessed, but the
// mix can be undone: whoever sees one name in the directory can tell the process's next ones.
// That gives no one more than leave to write in the directory gives already (a name taken in
// advance can only fail the run, as an entry planted at the display name can), and O_EXCL decides.
std::string TemporaryName() {
  static std::atomic<std::uint64_t> names_made{0};
  const std::uint64_t bits = Mixed(ProcessSeed() + ++names_made * 0x9e3779b97f4a7c15u);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kTempPrefix);
  for (std::size_t i = 0; i < kTempDigits; ++i) name += kHex[(bits >> (4 * i)) & 0xf];
  name += kTempSuffix;
  return name;
}

// A temporary file of a fresh name in the directory, locked, and what fstat told of it.
struct Temporary {
  Descriptor fd;
  std::string name;
  struct stat st;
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
    struct stat st;
    if (NameLeadsTo(directory, name, fd, st)) {
      out = Temporary{std::move(file), std::move(name), st};
      return 0;
    }
  }
  return EEXIST;
}

// Gives the new file (`mine` as created) the old one's owner, group and permission bits; false
// when the process may not.
bool KeepOwnerAndMode(int fd, const struct stat& mine, const struct stat& old) {
  const bool chown = mine.st_uid != old.st_uid || mine.st_gid != old.st_gid;
  if (chown && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  // A change of owner clears the set-id bits, so the bits are set again after one.
  const mode_t bits = old.st_mode & kPermissionBits;
  return (!chown && (mine.st_mode & kPermissionBits) == bits) || ::fchmod(fd, bits) == 0;
}

class PosixReplacedFile final : public OutputFile {
 public:
  // `force` asks for the bytes to be forced to the medium before the rename.
  PosixReplacedFile(ReplacementTarget target, Temporary temporary, Descriptor lock, bool force,
                    LeftoverWatch watch)
      : directory_(std::move(target.directory)),
        base_(std::move(target.base)),
        shown_(std::move(target.shown)),
        fd_(std::move(temporary.fd)),
        temporary_(std::move(temporary.name)),
        lock_(std::move(lock)),
        force_(force),
        watch_(std::move(watch)) {}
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
    if (force_ && ::fsync(fd_.get()) != 0) RaiseFileError(WriteError(errno), errno, shown_);
    // Closing reports what a network file system could not write; the lock stays on the second
    // descriptor until the rename, so that no sweep takes the file in between.
    if (const int err = fd_.Reset(); err != 0) RaiseFileError(WriteError(err), err, shown_);
    if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), base_.c_str()) != 0) {
      const int err = errno;
      struct stat st;
      const bool old_exists =
          ::fstatat(directory_.get(), temporary_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      const bool directory_exists = ::fstat(directory_.get(), &st) == 0 && st.st_nlink > 0;
      RaiseFileError(RenameError(err, old_exists, directory_exists), err, shown_);
    }
    temporary_.clear();
    lock_.Reset();
  }

 private:
  void WritePending() {
    if (const int err = WriteAll(fd_.get(), pending_); err != 0)
      RaiseFileError(WriteError(err), err, shown_);
    pending_.clear();
  }

  Descriptor directory_;
  std::string base_;
  std::string shown_;
  Descriptor fd_;
  std::string temporary_;  // its name, until the rename has given it the display name
  Descriptor lock_;        // a second descriptor of the temporary file, holding the flock
  bool force_;
  std::string pending_;
  LeftoverWatch watch_;  // declared last: it ends after the temporary file is gone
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

// Removes every temporary file of a killed run from the directory.
void Sweep(int directory) {
  // A directory that cannot be listed keeps its leftovers; they disturb no run.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const Descriptor listing(fd);
  ForEachEntry(fd, [&](std::string_view name) {
    if (IsTemporaryDisplayName(name)) RemoveIfLeftOver(directory, std::string(name));
  });
}

// True when a name with other hard links, in the directory open as `directory`, can only have
// been made by a user the run may write for: the directory can be written by its owner alone,
// and that owner is root, the run's user or the file's own owner. Anywhere else another user
// could have linked any file there (where the system does not protect hard links), and writing
// the display file in place would write that file.
bool TrustedHardLink(int directory, const struct stat& file) {
  struct stat st;
  if (::fstat(directory, &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return st.st_uid == 0 || st.st_uid == ::geteuid() || st.st_uid == file.st_uid;
}

// A marker that runs of this user made: a regular file of its own, with no other name.
bool OwnMarker(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

bool Lock(int fd, int how) {
  while (::flock(fd, how) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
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

LeftoverWatch::LeftoverWatch(int directory) : directory_(directory) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    bool made = true;
    int fd = ::openat(directory, kWritingMarker,
                      O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = ::openat(directory, kWritingMarker,
                    O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat st;
    if (fd >= 0 && !made && ::fstat(fd, &st) == 0 && !OwnMarker(st)) {
      // Not a marker of the program's runs: another user's file, or a hard link to some other
      // file, which the run must never cut or write. Its name goes, and the marker is made anew.
      ::close(fd);
      if (::unlinkat(directory, kWritingMarker, 0) == 0) continue;
      fd = -1;
    }
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      // No marker to be had (a directory the run may not add to, something else at its name):
      // every run sweeps, as no run can tell another's end.
      if (fd >= 0) ::close(fd);
      Sweep(directory);
      return;
    }
    Descriptor marker(fd);
    // A marker that no live writer holds was left by a run that did not end: sweep, and count
    // afresh from this run.
    const bool left = !made && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!left && !Lock(fd, LOCK_SH)) return;
    if (!NameLeadsTo(directory, kWritingMarker, fd)) continue;  // removed meanwhile: again
    if (left) {
      Sweep(directory);
      if (::ftruncate(fd, 0) != 0 || !Lock(fd, LOCK_SH)) return;
    }
    // One byte for each writer that came: the last to go can tell whether others came.
    if (::write(fd, "w", 1) != 1) return;
    marker_ = std::move(marker);
    return;
  }
}

LeftoverWatch::~LeftoverWatch() {
  if (marker_.get() < 0) return;
  // Still held by another writer: the last one to go, or the next run, sees to it.
  if (::flock(marker_.get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat st;
  if (!NameLeadsTo(directory_, kWritingMarker, marker_.get(), st)) return;
  // Others came and went meanwhile: any of them may have been killed.
  if (st.st_size != 1) Sweep(directory_);
  ::unlinkat(directory_, kWritingMarker, 0);
}

std::unique_ptr<OutputFile> OpenForReplacement(ReplacementTarget target) {
  if (target.existing) {
    const struct stat& st = *target.existing;
    if (S_ISDIR(st.st_mode)) RaiseAtTheName(EISDIR, target.shown);
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && !TrustedHardLink(target.directory.get(), st)) {
      RaiseUntrustedHardLink(target.shown);
    }
    // A device or FIFO is written as it always was; nothing is created beside it. Nor beside a
    // file mounted over its name (a bind mount), which no rename can replace.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || target.kernel_link ||
        IsMountPoint(target.directory.get(), target.base)) {
      return OpenInPlace(target);
    }
    // A file this run may not write stays refused, though the directory would take a new one.
    if (::faccessat(target.directory.get(), target.base.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseAtTheName(errno, target.shown);
    }
  }
  // A new file is named in messages as it is made: the upper-cased spelling (of the same length).
  if (!target.existing) {
    target.shown.replace(target.shown.size() - target.base.size(), target.base.size(), target.base);
  }
  LeftoverWatch watch(target.directory.get());
  Temporary temporary;
  if (const int err = CreateTemporary(target.directory.get(), temporary); err != 0) {
    // A writable file in a directory that takes no new entries (not the run's to write, or
    // read-only around a file mounted writable on its own): written where it stands.
    if (target.existing && (err == EACCES || err == EPERM || err == EROFS)) {
      return OpenInPlace(target);
    }
    RaiseAtTheName(err, target.shown);
  }
  const int lock = ::fcntl(temporary.fd.get(), F_DUPFD_CLOEXEC, 0);
  if (lock < 0 ||
      (target.existing && !KeepOwnerAndMode(temporary.fd.get(), temporary.st, *target.existing))) {
    const int err = errno;
    ::unlinkat(target.directory.get(), temporary.name.c_str(), 0);
    if (lock >= 0) {
      ::close(lock);
      return OpenInPlace(target);  // the owner cannot be kept
    }
    RaiseAtTheName(err, target.shown);
  }
  // A rename over an old file is not forced: ext4 (data=ordered, auto_da_alloc) writes the
  // renamed file's blocks before the rename commits, so a power loss leaves the old file or the
  // new one. A rename to a free name has no such guard: the name could come back empty. A file
  // new at its name is therefore forced first, which costs one fsync for its first run only.
  const bool force = !target.existing;
  return std::make_unique<PosixReplacedFile>(std::move(target), std::move(temporary),
                                             Descriptor(lock), force, std::move(watch));
}

}  // namespace zelkam
