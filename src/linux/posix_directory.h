// The names in a directory, read straight from the kernel.
#pragma once

#include <functional>
#include <string_view>

namespace zelkam {

// Calls `take` with the name of each entry of the directory open as `fd` (for reading, at its
// start), "." and ".." included, in the order the file system keeps them. Returns false when the
// directory could not be read to its end; the names taken until then were taken.
bool ForEachEntry(int fd, const std::function<void(std::string_view name)>& take);

}  // namespace zelkam
