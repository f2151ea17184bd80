// A file descriptor owned by one object: closed when it goes, for files abandoned by a failing
// stage.
#pragma once

#include <unistd.h>

#include <cerrno>

namespace zelkam {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() { Reset(); }

  int get() const { return fd_; }
  // Closes now and returns close()'s errno, 0 on success or when nothing was open. An EINTR
  // still closed the descriptor on Linux, so it counts as success.
  int Reset() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace zelkam
