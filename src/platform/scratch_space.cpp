/*
 * Turns a file system's reported space into the bytes a scratch file may still take, and raises
 * the disk-full failure.
 */
#include "platform/scratch_space.h"

#include <limits>
#include <string>

#include "core/failure.h"

namespace zelkam {

std::uint64_t ScratchAllowance(const std::optional<FileSystemSpace>& space) {
  if (!space.has_value() || space->size == 0) return std::numeric_limits<std::uint64_t>::max();
  // size * percent / 100, without the product's overflow.
  const std::uint64_t reserve =
      space->size / 100 * kScratchReservePercent + space->size % 100 * kScratchReservePercent / 100;
  // Compared first because the unsigned difference would wrap: 4 MiB free under a 5 MiB reserve
  // must give 0, not a huge allowance.
  return space->available > reserve ? space->available - reserve : 0;
}

void RaiseScratchNearlyFull(std::string_view directory) {
  Raise(ErrorNumber::kDiskFull,
        "nearly full, less than " + std::to_string(kScratchReservePercent) +
            " % of it would be left free",
        std::string(directory));
}

}  // namespace zelkam
