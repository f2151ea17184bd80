#include "platform/scratch_space.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "core/failure.h"

namespace zelkam {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kPiece = 128 * 1024;  // what the counting pass writes at a time

struct AllowanceCase {
  std::optional<FileSystemSpace> space;
  std::uint64_t allowance;
};

// What may be written before 5 % of the file system is all that is left free.
const AllowanceCase kAllowances[] = {
    {FileSystemSpace{100 * kMiB, 100 * kMiB}, 95 * kMiB},
    {FileSystemSpace{100 * kMiB, 6 * kMiB}, 1 * kMiB},
    {FileSystemSpace{100 * kMiB, 5 * kMiB}, 0},
    {FileSystemSpace{100 * kMiB, 1 * kMiB}, 0},
    {FileSystemSpace{100 * kMiB, 0}, 0},
    {FileSystemSpace{20 * kMiB, 20 * kMiB}, 19 * kMiB},
    {FileSystemSpace{101, 101}, 96},  // the reserve rounded down to whole bytes
    // A file system that tells no size, or no answer: nothing but a failed write stops.
    {FileSystemSpace{0, 0}, std::numeric_limits<std::uint64_t>::max()},
    {std::nullopt, std::numeric_limits<std::uint64_t>::max()},
};

TEST(ScratchAllowance, LeavesFivePercentOfTheFileSystemFree) {
  for (const AllowanceCase& c : kAllowances) {
    EXPECT_EQ(ScratchAllowance(c.space), c.allowance)
        << (c.space ? std::to_string(c.space->size) + " " + std::to_string(c.space->available)
                    : "no answer");
  }
}

// A file system whose free space shrinks by what is written to it, and counts the looks.
struct Disk {
  std::optional<FileSystemSpace> space;
  int looks = 0;
  std::optional<FileSystemSpace> Look() {
    ++looks;
    return space;
  }
  // Writes pieces until the guard stops them; returns the bytes written.
  std::uint64_t WriteUntilStopped(ScratchSpaceGuard& guard, std::uint64_t limit) {
    std::uint64_t written = 0;
    while (written < limit && guard.Allows(kPiece, [this] { return Look(); })) {
      written += kPiece;
      if (space) space->available -= kPiece;
    }
    return written;
  }
};

TEST(ScratchSpaceGuard, StopsBeforeTheReserveAndLooksOnlyEveryFewMebibytes) {
  Disk disk{FileSystemSpace{1024 * kMiB, 1024 * kMiB}};
  ScratchSpaceGuard guard;
  const std::uint64_t written = disk.WriteUntilStopped(guard, UINT64_MAX);
  // Stopped at the last whole piece above the reserve.
  const std::uint64_t reserve = 1024 * kMiB * kScratchReservePercent / 100;
  EXPECT_GE(disk.space->available, reserve);
  EXPECT_LT(disk.space->available - kPiece, reserve);
  EXPECT_EQ(written, 1024 * kMiB - disk.space->available);
  // One look for each kScratchSpaceLookEvery bytes (and the last, refused, piece's).
  EXPECT_LE(static_cast<std::uint64_t>(disk.looks), written / kScratchSpaceLookEvery + 2);
}

TEST(ScratchSpaceGuard, CountsWhatOthersTakeAndFreeMeanwhile) {
  Disk disk{FileSystemSpace{100 * kMiB, 50 * kMiB}};
  ScratchSpaceGuard guard;
  EXPECT_EQ(disk.WriteUntilStopped(guard, 8 * kMiB), 8 * kMiB);
  disk.space->available = 6 * kMiB;  // another program filled most of it
  // Seen at the next look, after at most kScratchSpaceLookEvery bytes.
  const std::uint64_t more = disk.WriteUntilStopped(guard, UINT64_MAX);
  EXPECT_LE(more, kScratchSpaceLookEvery);
  EXPECT_GE(disk.space->available, 5 * kMiB);
  disk.space->available = 40 * kMiB;  // and freed it again
  EXPECT_EQ(disk.WriteUntilStopped(guard, 16 * kMiB), 16 * kMiB);
}

TEST(ScratchSpaceGuard, AFileSystemThatTellsNoSizeIsNoBound) {
  Disk disk{std::nullopt};
  ScratchSpaceGuard guard;
  EXPECT_EQ(disk.WriteUntilStopped(guard, 64 * kMiB), 64 * kMiB);
  EXPECT_EQ(disk.looks, static_cast<int>(64 * kMiB / kScratchSpaceLookEvery));
}

TEST(ScratchSpaceGuard, AWriteLargerThanTheLookDistanceGoesWhereThereIsRoom) {
  Disk disk{FileSystemSpace{1024 * kMiB, 1024 * kMiB}};
  ScratchSpaceGuard guard;
  EXPECT_TRUE(guard.Allows(3 * kScratchSpaceLookEvery, [&] { return disk.Look(); }));
  EXPECT_FALSE(guard.Allows(1024 * kMiB, [&] { return disk.Look(); }));
}

TEST(ScratchSpaceGuard, TheFailureIsDiskFullInTheDirectory) {
  try {
    RaiseScratchNearlyFull("/var/tmp");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error(), ErrorNumber::kDiskFull);
    EXPECT_EQ(failure.file(), "/var/tmp");
    EXPECT_EQ(failure.reason(), "nearly full, less than 5 % of it would be left free");
  }
}

}  // namespace
}  // namespace zelkam
