/*
 * Words the refusals of the file layer: links, state files, renames, FIFOs and directories in the
 * way. Each raising function ends in one call of Raise with an error number, what is wrong, the
 * name concerned and advice. Nothing is checked here, so a caller must already have established
 * what the text claims, including that nothing was read, written or changed.
 */
#include "linux/posix_refusals.h"

#include <unistd.h>

#include <string>

#include "core/failure.h"
#include "linux/posix_file_advice.h"

namespace zelkam {
namespace {

// "nobody (uid 65534)", or the number alone for a user the system does not name.
std::string UserName(uid_t uid) {
  const std::string number = "uid " + std::to_string(uid);
  const std::optional<std::string> name = SystemUserName(uid);
  return name ? *name + " (" + number + ")" : number;
}

}  // namespace

// Each result carries its article because RaiseNotARegularFile puts such a phrase straight after
// "is". The last return takes whatever no test matched, a regular file included, so ask only about
// an entry already known not to be one.
std::string KindOf(const struct stat& st) {
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "no regular file";
}

// An empty `target_owner` means that the link leads nowhere. For a link of uid 1001 to a file of
// root, both without a system name, the text reads "a symbolic link of uid 1001 to an entry of uid
// 0".
void RaiseUntrustedLink(std::string_view link, uid_t link_owner,
                        std::optional<uid_t> target_owner) {
  const std::string leads =
      target_owner ? "to an entry of " + UserName(*target_owner) : std::string("to nothing");
  Raise(ErrorNumber::kPathFileAccessError,
        "a symbolic link of " + UserName(link_owner) + " " + leads +
            ": not followed, as another user's link could steer the run",
        std::string(link),
        "a link is followed only when it belongs to root, to the run's user or to the owner of "
        "what it leads to (chown -h)");
}

// Takes no owner, unlike the symbolic link's refusal: hard links share one inode and its owner, so
// nothing tells who made the other name.
void RaiseUntrustedHardLink(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError,
        "has other hard links, in a directory that others may write or that belongs to another "
        "user: not written through, as another user's link could steer the run",
        std::string(name),
        "a file with other hard links is written in place only in a directory that its owner "
        "alone may write; remove the other links (ls -li, find -samefile) or the file");
}

void RaiseNotARegularFile(std::string_view name, std::string_view kind) {
  Raise(ErrorNumber::kPathFileAccessError,
        "is " + std::string(kind) + ", not a regular file; nothing of it was read",
        std::string(name),
        "the state file must be a regular file: remove what stands there (the next run starts the "
        "rotation again at quote 1), or run in another directory");
}

// Kept apart from RaiseNotARegularFile because such a file is regular by its mode; only its link
// count rules it out.
void RaiseHardLinkedStateFile(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError,
        "is a file with other hard links, not a regular file of its own; nothing of it was read",
        std::string(name),
        "the state file must be a regular file of its own: remove the name (the next run starts "
        "the rotation again at quote 1), or run in another directory");
}

void RaiseMountedStateFile(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError,
        "is a mount point of its own (a bind mount), which the replacement of the state file by "
        "rename cannot replace; nothing was changed",
        std::string(name),
        "mount the directory that holds it instead of the file (a container's -v DIR:DIR)");
}

// The error is reported against `old_name`, while the target appears in the text and the advice.
// The temporary file must be gone before this is called, as the message says so.
void RaiseBusyRename(std::string_view old_name, std::string_view name) {
  Raise(ErrorNumber::kFileAlreadyExists,
        "cannot be renamed to " + std::string(name) +
            ": it is a mount point of its own (a bind mount); the temporary file was removed",
        std::string(old_name),
        "mount the directory that holds " + std::string(name) + " instead of the file");
}

void RaiseUnreadFifo(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError,
        "is a FIFO that no program is reading; nothing was written", std::string(name),
        "start the program that reads it first, or remove the FIFO to have a regular file");
}

// Meant for a directory with entries in it; the advice tells the user that an empty one is removed
// by the run.
void RaiseDirectoryInTheWay(std::string_view name) {
  Raise(ErrorNumber::kPathFileAccessError,
        "is a directory that holds files, where the program makes a file of its own; nothing was "
        "changed",
        std::string(name), "move the directory or its files away (the run removes an empty one)");
}

}  // namespace zelkam
