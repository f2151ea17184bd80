// Writing a whole buffer to a descriptor, the one loop every writer of the program shares; the
// read and the seek every reader shares; and the stamp of an open file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace zelkam {

// Written bytes are gathered up to this many before they go to the file.
inline constexpr std::size_t kWriteChunk = 64 * 1024;

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. Returns 0, or
// the errno that stopped it (ENOSPC when the system took nothing without saying why).
int WriteAll(int fd, std::string_view bytes);

// Reads up to `size` bytes from `fd` into `buffer`, going on after interruptions, and sets `got`
// to the bytes read (0 at the end of the file). Returns 0, or the errno that stopped it.
int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got);

// Moves `fd` to `offset` from the start. Returns 0, or the errno that stopped it.
int SeekTo(int fd, std::uint64_t offset);

// The stamp of the file open as `fd`, or nullopt when it is no regular file (or cannot be told).
std::optional<FileStamp> StampOf(int fd);
// The stamp of the file that `st` describes, or nullopt when it is no regular file.
std::optional<FileStamp> StampOf(const struct stat& st);

}  // namespace zelkam
