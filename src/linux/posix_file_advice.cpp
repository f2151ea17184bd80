/*
 * Turns a failed file operation into a sentence of advice by asking the system again after the
 * failure. ReasonAdvice answers from the errno alone; where its answer is empty, AccessAdvice
 * tests permissions and SpaceAdvice reads the free space. Those two first make the name absolute
 * with AbsolutePathOf, then work on the directories above it. Nothing is kept between calls, so an
 * answer describes the file system at the time of the call, which may differ from the moment of
 * the failure.
 */
#include "linux/posix_file_advice.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "linux/posix_name_resolution.h"

namespace zelkam {
namespace {

constexpr std::uint64_t kUnitStep = 1024;

// `name` found as the file layer finds it, as an absolute path without "." or ".." in it.
std::string AbsolutePathOf(std::string_view name) {
  // An empty name or "." stands for the current directory and skips ResolveName. In /home/u, "."
  // becomes "/home/u/." and then "/home/u/" once normalized; the loop below drops the slash, and
  // its size test keeps "/" whole.
  const std::string found = name.empty() || name == "." ? std::string(".") : ResolveName(name);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(found, error);
  // The path may still be relative on this way out, so a climb through its parents can end at "."
  // instead of "/".
  if (error) return found;
  std::string path = absolute.lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The nearest directory of `path`, itself included, that exists.
std::string ExistingDirectory(std::string path) {
  struct stat st;
  // Only a directory ends the climb, so a file used as a directory is passed over too: with
  // /data/a.txt a file, "/data/a.txt/x" ends at "/data".
  while (path != "/" && (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    path = DirectoryOf(path);
  }
  return path;
}

// Where the file system that holds the directory `path` is mounted: the last directory on the
// way up whose parent is on another device.
std::string MountPointOf(const std::string& path) {
  std::error_code error;
  // Links are resolved first because the climb cuts names off the text, and the parent of a link's
  // name need not be the parent of its target.
  std::string at = std::filesystem::canonical(path, error).string();
  if (error) at = path;
  struct stat st;
  if (::stat(at.c_str(), &st) != 0) return at;
  while (at != "/") {
    const std::string parent = DirectoryOf(at);
    struct stat up;
    // Each parent is compared with the device of the starting directory. From /mnt/usb/a, /mnt/usb
    // is on the same device and /mnt on another, so the answer is /mnt/usb. A parent that cannot
    // be examined also ends the climb.
    if (::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    at = parent;
  }
  return at;
}

// 0 when the run's user has the access `mode` (R_OK, W_OK, X_OK) to `path`, else the errno.
int AccessError(const std::string& path, int mode) {
  // AT_EACCESS judges by the effective user and group, the same user that RunUserName puts in the
  // message; without it the real IDs would be tested.
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

std::string Needs(std::string_view access, std::string_view kind, const std::string& path) {
  return "user " + RunUserName() + " needs " + std::string(access) + " access to the " +
         std::string(kind) + " " + path;
}

std::string ReadOnly(const std::string& path) {
  return "the file system mounted at " + MountPointOf(path) +
         " is read-only (mounted so, or not among a service's ReadWritePaths=); make it "
         "writable for the run";
}

// Search access to every directory from the root down to `folder`: the first without it.
std::string SearchAdvice(const std::string& folder) {
  std::vector<std::string> way;
  // Collected from the folder upwards and tested in reverse. If /a/b lacks search access, /a/b/c
  // fails as well whatever its own mode, so only the walk from the root names the directory to
  // change.
  for (std::string d = folder;; d = DirectoryOf(d)) {
    way.push_back(d);
    if (d == "/" || d == ".") break;
  }
  for (auto d = way.rbegin(); d != way.rend(); ++d) {
    const int err = AccessError(*d, X_OK);
    // Below a missing directory there is nothing to test, and what exists so far can be searched,
    // so the answer is empty.
    if (err == ENOENT) break;
    if (err != 0) return Needs("search (x)", "directory", *d);
  }
  return {};
}

// Write access to `path` (a `kind`), or the reason it cannot be had.
std::string WriteAdvice(const std::string& path, std::string_view kind) {
  // On a read-only file system no change of permissions would help, so that is told first. `path`
  // may be a file, hence the step to its directory before the mount point is looked for.
  if (AccessError(path, W_OK) == EROFS) return ReadOnly(ExistingDirectory(path));
  return Needs("write", kind, path);
}

}  // namespace

std::optional<std::string> SystemUserName(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  // An entry too long for the buffer is an error here and counts as no name, so RunUserName then
  // shows the number. The name points into the buffer and has to be copied before returning.
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

std::string RunUserName() {
  const uid_t uid = ::geteuid();
  return SystemUserName(uid).value_or("uid " + std::to_string(uid));
}

std::string ByteCount(std::uint64_t bytes) {
  if (bytes < kUnitStep) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  constexpr std::array<const char*, 6> kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // The first division already makes the value KiB, which is unit 0; each further one moves up a
  // unit. 3670016 becomes 3584 KiB, then 3.5 MiB. The bound on `unit` keeps the index inside
  // kUnits.
  for (value /= kUnitStep; value >= kUnitStep && unit + 1 < kUnits.size(); value /= kUnitStep) {
    ++unit;
  }
  // Rounded down, so that free space is never shown larger than it is.
  char text[32];
  // Below ten one decimal is kept, cut off and not rounded: 10485759 bytes is just under 10 MiB
  // and gives "9.9 MiB". From ten up the fraction is dropped.
  if (value < 10) {
    std::snprintf(text, sizeof text, "%.1f %s", std::floor(value * 10) / 10, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.0f %s", std::floor(value), kUnits[unit]);
  }
  return text;
}

std::string ReasonAdvice(ErrorNumber error, int err) {
  switch (err) {
    case EIO:
      return "look at the kernel's messages (journalctl -k) and check the disk";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return "connect or mount the device or its medium, then run again";
    case EUCLEAN:
    case EBADMSG:
    case EMEDIUMTYPE:
      return "unmount the file system and check it (fsck), then run again";
    case EDQUOT:
      return "user " + RunUserName() +
             " has used up the disk quota (quota -s): free some of the user's files, or ask for "
             "a larger quota";
    case EFBIG:
      return "the file would grow past what the file system or the run's limit (ulimit -f) "
             "allows";
    case EMFILE:
      return "raise the run's limit of open files (ulimit -n), then run again";
    case ENFILE:
      return "the system has as many files open as it may: close other programs, then run again";
    case ENOSPC:
      // A write that found the disk full is answered with the file system's free space; a new
      // entry refused for want of room is a lack of free inodes.
      if (error != ErrorNumber::kTooManyFiles) return {};
      return "the file system has no room for a new file (df -i shows its free inodes): remove "
             "some files there";
    case EMLINK:
      return "the directory holds as many entries as it may: remove some";
    case ENOLCK:
      return "the file system cannot lock files (a network share?): run in a directory on a local "
             "file system";
    case ENAMETOOLONG:
      return "shorten the name";
    case EILSEQ:
      return "choose a name whose characters the file system takes";
    case ELOOP:
      return "look for a loop of symbolic links, or too many of them, on the way (namei -l "
             "NAME shows it)";
    case ENOTDIR:
      return "a part of the name is a file, not a directory: check the name";
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return "move the directory away, or name another file";
    case EBUSY:
      return "it is mounted on its own (a bind mount): mount the directory that holds it "
             "instead";
    case EXDEV:
      return "one of the names is mounted on its own: mount the directory that holds them "
             "instead";
    default:
      return {};
  }
}

std::string AccessAdvice(std::string_view name, FileAccess access) {
  const std::string path = AbsolutePathOf(name);
  const std::string folder = DirectoryOf(path);
  // Listing reads the directory that holds the name, so the last part of the name, perhaps a
  // pattern, plays no role.
  if (access == FileAccess::kList) return Needs("read", "directory", folder);
  // This comes before the file's own access, because without search access on the way the file
  // cannot be reached, whatever its mode.
  if (std::string search = SearchAdvice(folder); !search.empty()) return search;
  switch (access) {
    case FileAccess::kRead:
      return Needs("read", "file", path);
    case FileAccess::kWrite:
      // Writing to an existing file needs access to the file, while creating one changes the
      // directory. The remaining kinds of access, under default, ask for the directory even when
      // the file exists.
      if (Exists(path)) return WriteAdvice(path, "file");
      return WriteAdvice(folder, "directory");
    default:
      return WriteAdvice(folder, "directory");
  }
}

std::string SpaceAdvice(std::string_view name) {
  const std::string path = AbsolutePathOf(name);
  const bool directory = name.empty() || name == ".";
  // The file, and even its directory, may not exist, so the nearest existing directory stands for
  // the file system. For the current directory the path is already the directory and must not lose
  // its last part.
  const std::string folder = ExistingDirectory(directory ? path : DirectoryOf(path));
  struct statvfs vfs;
  if (::statvfs(folder.c_str(), &vfs) != 0) return {};
  // statvfs counts blocks in units of f_frsize, and f_bavail leaves out those reserved for
  // privileged users. With 4096-byte units, 896 available blocks are 3670016 bytes, shown as "3.5
  // MiB". The casts make the products 64 bits wide.
  const auto unit = static_cast<std::uint64_t>(vfs.f_frsize);
  return "free some space on the file system mounted at " + MountPointOf(folder) + " (" +
         ByteCount(static_cast<std::uint64_t>(vfs.f_bavail) * unit) + " free of " +
         ByteCount(static_cast<std::uint64_t>(vfs.f_blocks) * unit) + "), then run again";
}

}  // namespace zelkam
