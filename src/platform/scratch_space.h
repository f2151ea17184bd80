// How far a scratch file may fill its file system. The copy of a collection that is no regular
// file has no size known in advance, and one that never ends (a device, a pipe whose writer
// goes on) would otherwise take the file system's last byte, which other programs, and /tmp's
// other users, need. So the copy stops before a write would leave less than a reserve free, and
// the run fails with 61 at that write, as it would on a full disk, the scratch file gone with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelkam {

// What a file system reports of its space.
struct FileSystemSpace {
  std::uint64_t size = 0;       // bytes; 0 when it tells none (then only a failed write stops)
  std::uint64_t available = 0;  // bytes a writer without privileges may still take
};

// A scratch file stops before it would leave less than this part of its file system free.
inline constexpr std::uint64_t kScratchReservePercent = 5;
// The free space is looked at again after this many bytes at most: a look is one system call,
// which at this distance costs nothing measurable beside the writes.
inline constexpr std::uint64_t kScratchSpaceLookEvery = std::uint64_t{4} << 20;

// The bytes that may still be written before the reserve is reached (no bound when the file
// system tells no size).
std::uint64_t ScratchAllowance(const std::optional<FileSystemSpace>& space);

// Keeps one scratch file's writes above the reserve.
class ScratchSpaceGuard {
 public:
  // Before `bytes` are appended: true when they may be written. Calls `space_now` (which returns
  // std::optional<FileSystemSpace>, nullopt when the system cannot tell) on the first write,
  // every kScratchSpaceLookEvery bytes after it, and whenever the bytes would go past what the
  // last look allowed, so that space freed meanwhile is used and space taken by others counted.
  template <typename SpaceNow>
  bool Allows(std::uint64_t bytes, SpaceNow space_now) {
    if (bytes > allowed_ || since_look_ >= kScratchSpaceLookEvery) {
      allowed_ = ScratchAllowance(space_now());
      since_look_ = 0;
      if (bytes > allowed_) return false;
    }
    allowed_ -= bytes;
    since_look_ += bytes;
    return true;
  }

 private:
  // Invariant: since_look_ bytes were written since the last look, which allowed
  // allowed_ + since_look_; both are 0 before the first write.
  std::uint64_t allowed_ = 0;
  std::uint64_t since_look_ = 0;
};

// Raises 61 for the scratch file in `directory` that the guard stopped: the directory is the
// failure's file, and the reason says that it is nearly full.
[[noreturn]] void RaiseScratchNearlyFull(std::string_view directory);

}  // namespace zelkam
