// The files a run refuses to use for what they are, each with its reason and what to do, raised
// as Failures with their own advice.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zelkam {

// 75 for the symbolic link `link` (as the user would name it), owned by `link_owner`, that is not
// followed: it leads to an entry of `target_owner`, or nowhere.
[[noreturn]] void RaiseUntrustedLink(std::string_view link, uid_t link_owner,
                                     std::optional<uid_t> target_owner);

// 75 for a display file with other hard links, in a directory that others may write, which is
// not written through.
[[noreturn]] void RaiseUntrustedHardLink(std::string_view name);

// What an entry that is no regular file is, in words: "a FIFO", "a character device", ...
std::string KindOf(const struct stat& st);

// 75 for a file that must be a regular file (the state file) and is of `kind` instead.
[[noreturn]] void RaiseNotARegularFile(std::string_view name, std::string_view kind);

// 75 for the state file `name` when it is a regular file with other hard links: not a file of
// its own, and perhaps another user's name for a file the run may read.
[[noreturn]] void RaiseHardLinkedStateFile(std::string_view name);

// 75 for the state file `name` when it is a mount point of its own, which no rename can replace.
[[noreturn]] void RaiseMountedStateFile(std::string_view name);

// 58 for the rename over the state file `name` refused as busy (a mount point).
[[noreturn]] void RaiseBusyRename(std::string_view old_name, std::string_view name);

// 75 for a FIFO at a display file's name that no program reads.
[[noreturn]] void RaiseUnreadFifo(std::string_view name);

// 75 for a directory that holds files, standing where the program makes a file of its own.
[[noreturn]] void RaiseDirectoryInTheWay(std::string_view name);

}  // namespace zelkam
