// Writing a whole buffer to a descriptor, the one loop every writer of the program shares, and
// the stamp of an open file, which every reader of one shares.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace zelkam {

// Written bytes are gathered up to this many before they go to the file.
inline constexpr std::size_t kWriteChunk = 64 * 1024;

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. Returns 0, or
// the errno that stopped it (ENOSPC when the system took nothing without saying why).
int WriteAll(int fd, std::string_view bytes);

// The stamp of the file open as `fd`, or nullopt when it is no regular file (or cannot be told).
std::optional<FileStamp> StampOf(int fd);

}  // namespace zelkam
