// Writing a whole buffer to a descriptor, the one loop every writer of the program shares.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelkam {

// Written bytes are gathered up to this many before they go to the file.
inline constexpr std::size_t kWriteChunk = 64 * 1024;

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. Returns 0, or
// the errno that stopped it (ENOSPC when the system took nothing without saying why).
int WriteAll(int fd, std::string_view bytes);

}  // namespace zelkam
