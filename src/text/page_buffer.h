// A read buffer that starts on a page boundary. The kernel copies file pages into such a buffer
// at full speed; into one that starts a few bytes past a boundary, large reads ran several
// times slower on the machines we measured.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace zelkam {

class PageBuffer {
 public:
  static constexpr std::size_t kPage = 4096;

  // `size` is rounded up to whole pages. Throws std::bad_alloc when there is no memory.
  explicit PageBuffer(std::size_t size)
      : size_((size + kPage - 1) / kPage * kPage),
        data_(static_cast<char*>(std::aligned_alloc(kPage, size_))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  ~PageBuffer() { std::free(data_); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() { return data_; }
  char& operator[](std::size_t i) { return data_[i]; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  char* data_;
};

}  // namespace zelkam
