// Writing a whole buffer to a descriptor, the one loop every writer of the program shares.
#pragma once

#include <string_view>

namespace zelkam {

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. Returns 0, or
// the errno that stopped it (ENOSPC when the system took nothing without saying why).
int WriteAll(int fd, std::string_view bytes);

}  // namespace zelkam
