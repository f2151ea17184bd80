#include "linux/posix_io.h"

#include <unistd.h>

#include <cerrno>

namespace zelkam {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return ENOSPC;  // fewer bytes written than asked
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace zelkam
