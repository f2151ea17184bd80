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

namespace zelkam {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinkHops = 40;       // the kernel's own limit on links in one path
constexpr int kMaxNameAttempts = 100;  // fresh names tried before giving up
constexpr std::string_view kTempPrefix = ".zelkam-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;  // hex digits of 64 random bits

constexpr int kLookOnly = O_PATH | O_NOFOLLOW | O_CLOEXEC;  // opens a link itself, not its target

std::string BaseOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The part of `path` before its last component: "" for a bare name, "/" for one at the root.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

// A failure on the way to the display file's directory: ENOENT there is a missing directory.
[[noreturn]] void RaiseOnTheWay(int err) {
  RaiseFileError(OpenForWritingError(err, false), err, {});
}
[[noreturn]] void RaiseAtTheName(int err) {
  RaiseFileError(OpenForWritingError(err, true), err, {});
}

Descriptor LookAt(int directory, const char* name) {
  const int fd = ::openat(directory, name, kLookOnly);
  if (fd < 0) RaiseOnTheWay(errno);
  return Descriptor(fd);
}

// A descriptor of its own for the directory `fd` (AT_FDCWD: the current directory).
Descriptor Duplicate(int fd) {
  if (fd == AT_FDCWD) return LookAt(AT_FDCWD, ".");
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) RaiseOnTheWay(errno);
  return Descriptor(copy);
}

// The text of the link open as `link` (kLookOnly): the very link whose owner was looked at.
std::string ReadLink(int link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlinkat(link, "", buffer, sizeof buffer);
  if (n < 0) RaiseAtTheName(errno);
  if (static_cast<std::size_t>(n) == sizeof buffer) RaiseAtTheName(ENAMETOOLONG);
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Walks `path` from the directory `from` to the directory it names, one component at a time on
// the directory descriptor held, so that no name is looked up twice: a link on the way is read
// from the link that was met and its text walked in its place, as the system would follow it.
Descriptor WalkToDirectory(int from, std::string_view path, int& hops) {
  Descriptor here = !path.empty() && path.front() == '/' ? LookAt(AT_FDCWD, "/") : Duplicate(from);
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(begin, end - begin));
    begin = end + 1;
    if (name.empty() || name == ".") continue;
    Descriptor next = LookAt(here.get(), name.c_str());
    struct stat st;
    if (::fstat(next.get(), &st) != 0) RaiseOnTheWay(errno);
    if (S_ISLNK(st.st_mode)) {
      if (++hops > kMaxLinkHops) RaiseOnTheWay(ELOOP);
      next = WalkToDirectory(here.get(), ReadLink(next.get()), hops);
    } else if (!S_ISDIR(st.st_mode)) {
      RaiseOnTheWay(ENOTDIR);
    }
    here = std::move(next);
  }
  return here;
}

bool Trusted(const struct stat& link, const std::optional<struct stat>& target) {
  return link.st_uid == ::geteuid() || (target && target->st_uid == link.st_uid);
}

// Follows the entry `base` of `directory` to the entry really written. A link there, and each
// one it leads to, is judged by what the chain ends at, as found on the descriptors held. With
// `any_case`, a base that is not there as spelled is the entry that differs from it only in
// letter case, when there is one (as ResolveName has it; the text of a link is taken as it is).
ReplacementTarget FollowEntry(Descriptor directory, std::string base, int& hops,
                              bool any_case = false) {
  if (base.empty() || base == "." || base == "..") RaiseAtTheName(EISDIR);
  const int fd = ::openat(directory.get(), base.c_str(), kLookOnly);
  if (fd < 0) {
    if (errno != ENOENT) RaiseAtTheName(errno);
    if (any_case) {
      if (auto entry = EntryIgnoringCase(directory.get(), ".", base)) {
        return FollowEntry(std::move(directory), std::move(*entry), hops);
      }
    }
    return ReplacementTarget{std::move(directory), std::move(base), std::nullopt};  // a new file
  }
  const Descriptor entry(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) RaiseAtTheName(errno);
  if (!S_ISLNK(st.st_mode)) return ReplacementTarget{std::move(directory), std::move(base), st};
  if (++hops > kMaxLinkHops) RaiseAtTheName(ELOOP);
  const std::string text = ReadLink(fd);
  const bool mine = st.st_uid == ::geteuid();
  try {
    ReplacementTarget target =
        FollowEntry(WalkToDirectory(directory.get(), FolderOf(text), hops), BaseOf(text), hops);
    if (!Trusted(st, target.existing)) RaiseUntrustedLinkError();
    return target;
  } catch (const Failure&) {
    if (mine) throw;
    RaiseUntrustedLinkError();  // a chain that cannot be followed shows no owner to trust
  }
}

// Writes the existing file where it stands. The name is opened without following a link, and
// the file opened must be the one that was judged: one put there since is not written.
std::unique_ptr<OutputFile> OpenInPlace(const ReplacementTarget& target) {
  int fd;
  do {
    fd = ::openat(target.directory.get(), target.base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseAtTheName(errno);
  Descriptor file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) RaiseAtTheName(errno);
  if (st.st_dev != target.existing->st_dev || st.st_ino != target.existing->st_ino) {
    RaiseReplacedMeanwhileError();
  }
  return MakeDirectFile(std::move(file), DirectWriting::kInPlace, target.base);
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
  // A directory that cannot be listed keeps its leftovers; they disturb no run.
  const int fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const Descriptor listing(fd);
  ForEachEntry(fd, [&](std::string_view name) {
    if (IsTemporaryDisplayName(name)) RemoveIfLeftOver(directory_fd, std::string(name));
  });
}

ReplacementTarget FindReplacementTarget(const std::string& path) {
  int hops = 0;
  return FollowEntry(WalkToDirectory(AT_FDCWD, FolderOf(path), hops), BaseOf(path), hops);
}

ReplacementTarget FindReplacementTargetOf(std::string_view name) {
  const std::string spelled = SpelledPath(name);
  if (!FolderOf(spelled).empty()) return FindReplacementTarget(ResolveName(name));
  // A bare name is looked up once, on the current directory held: there as spelled, or else in
  // another letter case.
  int hops = 0;
  return FollowEntry(Duplicate(AT_FDCWD), spelled, hops, true);
}

std::unique_ptr<OutputFile> OpenForReplacement(const std::string& path, LeftoverSweeper& sweeper) {
  return OpenForReplacement(FindReplacementTarget(path), sweeper);
}

std::unique_ptr<OutputFile> OpenForReplacement(ReplacementTarget target, LeftoverSweeper& sweeper) {
  if (target.existing) {
    const struct stat& st = *target.existing;
    if (S_ISDIR(st.st_mode)) RaiseAtTheName(EISDIR);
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
  if (lock < 0 ||
      (target.existing && !KeepOwnerAndMode(temporary.fd.get(), temporary.st, *target.existing))) {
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
