#include "linux/posix_name_resolution.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/ascii.h"
#include "core/failure.h"
#include "linux/posix_directory.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_refusals.h"

namespace zelkam {
namespace {

constexpr int kLookOnly = O_PATH | O_NOFOLLOW | O_CLOEXEC;  // opens a link itself, not its target
constexpr int kMaxLinkHops = 40;                            // the kernel's own limit in one path
constexpr long kProcSuperMagic = 0x9fa0;                    // statfs's f_type of /proc
constexpr std::string_view kUserSeparators = "/\\";
constexpr std::string_view kLinkSeparators = "/";

// A failure on the way to the entry's directory (ENOENT there is a missing directory), raised
// unnamed: FindEntry names the whole name, as far as it was found.
[[noreturn]] void RaiseOnTheWay(int err) {
  RaiseFileError(OpenForWritingError(err, false), err, {});
}

bool HasLetters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), IsAsciiLetter);
}

// The entry of the directory open as `directory` (O_PATH will do) whose name is `component` but
// for the letter case of a-z, the first in byte order when several are; nullopt when there is
// none or the directory cannot be read.
std::optional<std::string> EntryIgnoringCase(int directory, std::string_view component) {
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const Descriptor listing(fd);
  std::optional<std::string> found;
  ForEachEntry(fd, [&](std::string_view entry_name) {
    if (EqualsIgnoringAsciiCase(entry_name, component) && (!found || entry_name < *found)) {
      found = std::string(entry_name);
    }
  });
  return found;
}

// True when a link owned by `link_owner` may be followed to an entry owned by `target_owner`
// (none: the link leads nowhere): the link belongs to root, to the run's user (euid), or to the
// owner of what it leads to. The one rule for every link of every file.
bool TrustedLink(uid_t link_owner, std::optional<uid_t> target_owner) {
  return link_owner == 0 || link_owner == ::geteuid() || link_owner == target_owner;
}

// Raises 75 for the link `link` (as the user would name it) unless TrustedLink allows it.
void JudgeLink(std::string_view link, uid_t link_owner, std::optional<uid_t> target_owner) {
  if (!TrustedLink(link_owner, target_owner)) RaiseUntrustedLink(link, link_owner, target_owner);
}

// An entry looked at without following it.
struct Looked {
  Descriptor fd;
  struct stat st {};
  std::string name;  // as found
};

// Returns 0, or the errno that the look was answered with.
int LookAt(int directory, const std::string& name, Looked& out) {
  const int fd = ::openat(directory, name.c_str(), kLookOnly);
  if (fd < 0) return errno;
  out.fd = Descriptor(fd);
  if (::fstat(fd, &out.st) != 0) return errno;
  out.name = name;
  return 0;
}

// As given, then in the command text's upper case, and only then, when the name has letters at
// all, in any letter case by reading the directory.
int LookAtAnyCase(int directory, std::string_view given, bool any_case, Looked& out) {
  const std::string name(given);
  int err = LookAt(directory, name, out);
  if (err != ENOENT || !any_case || name == "." || name == "..") return err;
  if (const std::string upper = AsciiUpperCase(name); upper != name) {
    if (err = LookAt(directory, upper, out); err != ENOENT) return err;
  }
  if (!HasLetters(name)) return ENOENT;
  if (const auto entry = EntryIgnoringCase(directory, name)) return LookAt(directory, *entry, out);
  return ENOENT;
}

// The text of the link open as `link` (kLookOnly): the very link whose owner was looked at.
std::string ReadLink(int link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlinkat(link, "", buffer, sizeof buffer);
  if (n < 0) RaiseOnTheWay(errno);
  if (static_cast<std::size_t>(n) == sizeof buffer) RaiseOnTheWay(ENAMETOOLONG);
  return std::string(buffer, static_cast<std::size_t>(n));
}

Descriptor OpenRoot() {
  const int fd = ::open("/", kLookOnly);
  if (fd < 0) RaiseOnTheWay(errno);
  return Descriptor(fd);
}

Descriptor Duplicate(int fd) {
  if (fd == AT_FDCWD) {
    const int here = ::open(".", kLookOnly);
    if (here < 0) RaiseOnTheWay(errno);
    return Descriptor(here);
  }
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) RaiseOnTheWay(errno);
  return Descriptor(copy);
}

// Splits `path` at its last separator: the folder ("" for none, "/" at the root) and the base.
std::pair<std::string_view, std::string_view> Split(std::string_view path,
                                                    std::string_view separators) {
  const std::size_t at = path.find_last_of(separators);
  if (at == std::string_view::npos) return {{}, path};
  return {path.substr(0, at == 0 ? 1 : at), path.substr(at + 1)};
}

// One walk: the links it has followed count towards the kernel's limit together.
class Walk {
 public:
  // How much of the user's name the directories found so far cover, and of `shown`: what a
  // failure met on the way names as found, before the rest as given.
  std::size_t found_up_to_ = 0;
  std::size_t found_shown_ = 0;

  // The directory `path` names from `from`, every component a directory.
  Descriptor Directories(int from, std::string_view path, std::string_view separators,
                         bool any_case, std::string& shown) {
    const bool absolute = !path.empty() && separators.find(path.front()) != std::string_view::npos;
    Descriptor here = absolute ? OpenRoot() : Duplicate(from);
    if (absolute) shown = "/";
    std::size_t begin = 0;
    while (begin <= path.size()) {
      std::size_t end = path.find_first_of(separators, begin);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view component = path.substr(begin, end - begin);
      begin = end + 1;
      if (component.empty() || component == ".") continue;
      Looked looked;
      if (const int err = LookAtAnyCase(here.get(), component, any_case, looked); err != 0) {
        RaiseOnTheWay(err);
      }
      shown += looked.name;
      if (S_ISLNK(looked.st.st_mode)) {
        here = FollowToDirectory(here.get(), looked, shown);
      } else if (S_ISDIR(looked.st.st_mode)) {
        here = std::move(looked.fd);
      } else {
        RaiseOnTheWay(ENOTDIR);
      }
      shown += '/';
      if (any_case) {  // the user's name, not a link's text
        found_up_to_ = std::min(begin, path.size());
        found_shown_ = shown.size();
      }
    }
    return here;
  }

  // The entry `base` of `directory`, a link there followed when `follow` says so.
  FoundEntry Last(Descriptor directory, std::string_view base, bool follow, bool any_case,
                  std::string shown) {
    if (base.empty() || base == "." || base == "..")
      RaiseAtTheName(EISDIR, shown + std::string(base));
    Looked looked;
    const int err = LookAtAnyCase(directory.get(), base, any_case, looked);
    if (err == ENOENT) {
      shown += base;  // nothing of that name: named as given
      return FoundEntry{std::move(directory), any_case ? AsciiUpperCase(base) : std::string(base),
                        std::nullopt, std::move(shown)};
    }
    shown += err == 0 ? looked.name : std::string(base);  // a failed look found no name
    if (err != 0) RaiseAtTheName(err, shown);
    if (!follow || !S_ISLNK(looked.st.st_mode)) {
      return FoundEntry{std::move(directory), std::move(looked.name), looked.st, std::move(shown)};
    }
    if (++hops_ > kMaxLinkHops) RaiseAtTheName(ELOOP, shown);
    const std::string text = ReadLink(looked.fd.get());
    const uid_t owner = looked.st.st_uid;
    if (IsKernelLink(directory.get(), text)) {
      JudgeLink(shown, owner, std::nullopt);
      struct stat st;
      if (::fstatat(directory.get(), looked.name.c_str(), &st, 0) != 0)
        RaiseAtTheName(errno, shown);
      return FoundEntry{std::move(directory), std::move(looked.name), st, std::move(shown), true};
    }
    std::optional<FoundEntry> target;
    try {
      const auto [folder, link_base] = Split(text, kLinkSeparators);
      std::string ignored;
      target = Last(Directories(directory.get(), folder, kLinkSeparators, false, ignored),
                    link_base, true, false, {});
    } catch (const Failure&) {
      JudgeLink(shown, owner, std::nullopt);
      throw;  // a link of the run's own that leads nowhere fails as the system would
    }
    const std::optional<uid_t> target_owner =
        target->existing ? std::optional<uid_t>(target->existing->st_uid) : std::nullopt;
    JudgeLink(shown, owner, target_owner);
    target->shown = std::move(shown);  // named as the user named it
    return std::move(*target);
  }

 private:
  // Follows the link `link` of `here` to the directory it names, judging it by that directory.
  Descriptor FollowToDirectory(int here, const Looked& link, const std::string& shown) {
    if (++hops_ > kMaxLinkHops) RaiseOnTheWay(ELOOP);
    const std::string text = ReadLink(link.fd.get());
    const uid_t owner = link.st.st_uid;
    Descriptor target;
    try {
      std::string ignored;
      target = Directories(here, text, kLinkSeparators, false, ignored);
    } catch (const Failure&) {
      JudgeLink(shown, owner, std::nullopt);
      throw;
    }
    struct stat st;
    if (::fstat(target.get(), &st) != 0) RaiseOnTheWay(errno);
    JudgeLink(shown, owner, st.st_uid);
    return target;
  }

  // A link of /proc whose text is no path (pipe:[N], socket:[N], anon_inode:...).
  static bool IsKernelLink(int directory, const std::string& text) {
    struct statfs fs;
    return !text.starts_with('/') && ::fstatfs(directory, &fs) == 0 &&
           static_cast<long>(fs.f_type) == kProcSuperMagic && text.find(':') != std::string::npos;
  }

  int hops_ = 0;
};

// Names a failure raised unnamed during the walk of `name`: the components found as found, the
// rest as given.
template <typename Steps>
FoundEntry Walked(std::string_view name, Steps steps) {
  Walk walk;
  std::string shown;
  try {
    return steps(walk, shown);
  } catch (Failure& failure) {
    failure.NameFileIfUnnamed(shown.substr(0, walk.found_shown_) +
                              std::string(name.substr(std::min(walk.found_up_to_, name.size()))));
    throw;
  }
}

}  // namespace

FoundEntry FindEntry(std::string_view name, LastComponent last) {
  return Walked(name, [&](Walk& walk, std::string& shown) {
    const auto [folder, base] = Split(name, kUserSeparators);
    Descriptor directory = walk.Directories(AT_FDCWD, folder, kUserSeparators, true, shown);
    return walk.Last(std::move(directory), base, last != LastComponent::kNoFollow,
                     last != LastComponent::kFollowAsGiven, shown);
  });
}

FoundEntry FindDirectoryOf(std::string_view name) {
  return Walked(name, [&](Walk& walk, std::string& shown) {
    const auto [folder, base] = Split(name, kUserSeparators);
    Descriptor directory = walk.Directories(AT_FDCWD, folder, kUserSeparators, true, shown);
    if (base.empty() || base == "." || base == "..")
      RaiseAtTheName(EISDIR, shown + std::string(base));
    return FoundEntry{std::move(directory), std::string(base), std::nullopt,
                      shown + std::string(base)};
  });
}

int OpenFound(const FoundEntry& entry, int flags) {
  int fd;
  do {
    fd = ::openat(entry.directory.get(), entry.base.c_str(),
                  flags | O_CLOEXEC | (entry.kernel_link ? 0 : O_NOFOLLOW), 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || !entry.existing) return fd;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_dev != entry.existing->st_dev ||
      st.st_ino != entry.existing->st_ino) {
    ::close(fd);
    errno = ESTALE;
    return -1;
  }
  return fd;
}

std::string ResolveName(std::string_view name) {
  try {
    return FindEntry(name, LastComponent::kNoFollow).shown;
  } catch (const Failure&) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsMountPoint(int directory, const std::string& base) {
  struct statx entry {};
  struct statx holder {};
  if (::statx(directory, base.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID,
              &entry) != 0 ||
      ::statx(directory, "", AT_EMPTY_PATH, STATX_MNT_ID, &holder) != 0) {
    return false;
  }
  if ((entry.stx_mask & holder.stx_mask & STATX_MNT_ID) != 0) {
    return entry.stx_mnt_id != holder.stx_mnt_id;
  }
  // Without mount ids (before Linux 5.8), a mount of another file system still shows.
  return entry.stx_dev_major != holder.stx_dev_major || entry.stx_dev_minor != holder.stx_dev_minor;
}

}  // namespace zelkam
