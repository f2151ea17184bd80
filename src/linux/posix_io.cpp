/*
 * Thin wrappers over the system calls that keep no state of their own: writing, reading and
 * seeking hand back an errno value for the caller to act on, while the stamps give nullopt
 * instead.
 */
#include "linux/posix_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zelkam {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      // After a short write only the rest is offered again: with 4 of 10 bytes taken, the next
      // round writes the last 6.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      // A return of 0 sets no errno, and trying again could loop forever.
      return ENOSPC;  // fewer bytes written than asked
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// On failure `got` is left as it was, so it counts only after a return of 0.
int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int SeekTo(int fd, std::uint64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

std::optional<FileStamp> StampOf(int fd) {
  struct stat st;
  // The errno is dropped here: a failed look and a pipe give the caller the same nullopt.
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return StampOf(st);
}

std::optional<FileStamp> StampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Seconds and nanoseconds as they are: any time stamp, however far from now, is compared
  // without arithmetic that could overflow.
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace zelkam
