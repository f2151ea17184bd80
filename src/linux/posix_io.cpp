/*
 * Wraps the POSIX calls on a descriptor so that failures come back as an errno value, or as
 * nullopt for a stamp. Both reads share one retry loop, and the stamp of a descriptor is built by
 * the overload that takes a stat.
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
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      // A return of 0 sets no errno, and trying again could loop forever.
      return ENOSPC;  // fewer bytes written than asked
    } else if (errno != EINTR) {
      // Bytes written before the error stay written, and their count is not reported.
      return errno;
    }
  }
  return 0;
}

namespace {

// `read_once` (a read or a pread) again after an interruption; 0 with `got` set, or the errno.
template <typename ReadOnce>
int ReadRetrying(ReadOnce read_once, std::size_t& got) {
  for (;;) {
    const ssize_t n = read_once();
    if (n >= 0) {
      // Set only on success: after an error the caller's old value remains.
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got) {
  return ReadRetrying([&] { return ::read(fd, buffer, size); }, got);
}

int ReadSomeAt(int fd, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
  return ReadRetrying([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); }, got);
}

int SeekTo(int fd, std::uint64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

std::optional<FileStamp> StampOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return StampOf(st);
}

std::optional<FileStamp> StampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Widened before multiplying, so the nanoseconds are computed in 64 bits: 2 s and 5 ns give
  // 2000000005.
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace zelkam
