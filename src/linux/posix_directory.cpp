#include "linux/posix_directory.h"

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace zelkam {
namespace {

// Room for a few hundred entries a call; a board's text directory is mostly read in one. The
// kernel writes only the records it returns, so the unused part costs nothing.
constexpr std::size_t kListingBytes = 16 * 1024;

}  // namespace

// getdents64 on the descriptor held, rather than opendir: that would ask again what the caller
// knows (fstat: a directory; fcntl: readable, close-on-exec) and allocate a buffer for it.
bool ForEachEntry(int fd, const std::function<void(std::string_view name)>& take) {
  alignas(dirent64) char buffer[kListingBytes];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t at = 0; at < n;) {
      dirent64 entry_head;
      std::memcpy(&entry_head, buffer + at, offsetof(dirent64, d_name));
      take(std::string_view(buffer + at + offsetof(dirent64, d_name)));
      at += entry_head.d_reclen;
    }
  }
}

}  // namespace zelkam
