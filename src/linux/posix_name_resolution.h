// From a name as the user gave it to the entry it names on Linux: the one walk that every file a
// run reads or writes goes through, so that no name is looked up twice and no symbolic link is
// followed without being judged.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "linux/posix_descriptor.h"

namespace zelkam {

// Where a name leads, found once: the directory that holds the entry, held open (O_PATH) so that
// every later step happens in the very directory that was judged, the entry's name there, and
// what stands there now (never a link: links have been followed).
struct FoundEntry {
  Descriptor directory;
  std::string base;                     // as found; for nothing there, as a new file is named
  std::optional<struct stat> existing;  // none: nothing stands at the name
  std::string shown;  // for messages: each component as found on disk, else as given (of the
                      // same length as `base` in its last component)
  // The entry is a link of the kernel's own (/proc/PID/fd/N, behind /dev/stdin and a process
  // substitution's /dev/fd/63), whose text names an open file rather than a path: it is opened
  // through the link, which only the run's user or root may own.
  bool kernel_link = false;
};

enum class LastComponent {
  // The last component is looked up as given, then with a-z in upper case (the command text's
  // spelling), then in any letter case; a link there is followed (and judged). Nothing found:
  // `base` is the upper-cased spelling, the name a new file is made with.
  kFollow,
  // Looked up the same way, but a link there is taken as it stands.
  kNoFollow,
  // Looked up exactly as given, never in another letter case (so no directory is read for it:
  // the state file's name, the program's own or the user's exact one); a link there is followed
  // (and judged). Nothing found: `base` is the name as given.
  kFollowAsGiven,
};

// Walks `name` ("\" separates directories as "/" does; an absolute name starts at "/") one
// component at a time on the descriptor of the directory that holds it (openat with O_PATH |
// O_NOFOLLOW), so that a folder swapped meanwhile cannot change which file is used. Each
// directory component is found in any letter case as the last one is with kFollow; a directory
// is read for the letter case only when neither the name as given nor its upper-cased spelling
// exists. Each symbolic link met, on the way or at the end, is read from the very link that was
// looked at, its text walked in its place (exactly as it stands), and followed only when
// the one rule allows (it belongs to root, to the run's user or to the owner of what it leads
// to): else 75 with advice naming the link, its owner and why. Raises the errors
// of OpenForWriting for a missing directory (76), a name too long or a loop (64), and 75.
FoundEntry FindEntry(std::string_view name, LastComponent last);

// The directory part of `name` walked as FindEntry walks it, the last component taken exactly as
// given and not looked at (`existing` stays empty): for a file the program names and makes
// itself with an exclusive create, and for the names of a rename.
FoundEntry FindDirectoryOf(std::string_view name);

// Opens the entry found, with `flags` (O_NOFOLLOW and O_CLOEXEC added), and checks that it is
// still the entry that was judged. Returns -1 with errno set when the open fails, ESTALE when
// another file took the entry's place meanwhile (which is then not kept open).
int OpenFound(const FoundEntry& entry, int flags);

// For messages and advice only, never for opening: `name` as a path with "/" separators, each
// component as FindEntry finds it on disk, else as given. Never raises.
std::string ResolveName(std::string_view name);

// The directory that holds `path`: "." for a bare name, "/" for one at the root.
std::string DirectoryOf(const std::string& path);

// True when the entry `base` of `directory` is a mount point of its own (a file bind-mounted
// over it, as a container's -v file:file does): a rename over it is refused (EBUSY).
bool IsMountPoint(int directory, const std::string& base);

}  // namespace zelkam
