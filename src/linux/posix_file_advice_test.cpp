/*
 * Checks the advice against the running system, with no fake in between. Expected texts are built
 * from RunUserName and the current directory, so they hold for whichever user runs the tests and
 * wherever they run. The access and space cases rely on names that must not exist in that
 * directory.
 */
#include "linux/posix_file_advice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace zelkam {
namespace {

TEST(FileAdvice, ByteCountsAreRoundedDownInBinaryUnits) {
  // The values sit on the edges: 1023 and 1024 around the first unit, and 1048575 and 10485759,
  // one byte short of 1 MiB and 10 MiB, where rounding to nearest would show the larger figure.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},       {1, "1 byte"},         {1023, "1023 bytes"},
      {1024, "1.0 KiB"},    {65536, "64 KiB"},     {1023 * 1024 + 1023, "1023 KiB"},
      {3670016, "3.5 MiB"}, {10485759, "9.9 MiB"}, {std::uint64_t{5} << 40, "5.0 TiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteCount(bytes), text) << bytes;
}

// The reason alone decides what to do for these; the others are the report's to answer.
TEST(FileAdvice, TheReasonSaysWhatToDoWhereItAloneDecides) {
  EXPECT_EQ(ReasonAdvice(ErrorNumber::kDeviceIoError, EIO),
            "look at the kernel's messages (journalctl -k) and check the disk");
  EXPECT_EQ(ReasonAdvice(ErrorNumber::kTooManyFiles, EMFILE),
            "raise the run's limit of open files (ulimit -n), then run again");
  // The same ENOSPC is asked again below with kDiskFull and must then give nothing: the error
  // number tells a refused new entry from a full disk.
  EXPECT_NE(ReasonAdvice(ErrorNumber::kTooManyFiles, ENOSPC).find("df -i"), std::string::npos);
  EXPECT_NE(ReasonAdvice(ErrorNumber::kDiskFull, EDQUOT).find("user " + RunUserName()),
            std::string::npos);
  for (const int err : {EACCES, EPERM, EROFS, ENOENT}) {
    EXPECT_EQ(ReasonAdvice(ErrorNumber::kPathFileAccessError, err), "") << err;
  }
  EXPECT_EQ(ReasonAdvice(ErrorNumber::kDiskFull, ENOSPC), "") << "the free space tells it";
}

TEST(FileAdvice, SpaceNamesTheMountPointAndTheFreeSpace) {
  namespace fs = std::filesystem;
  // /proc has no blocks, so its total is 0 bytes on every machine, which makes the end of the text
  // predictable.
  const std::string advice = SpaceAdvice("/proc/self/status");
  EXPECT_TRUE(advice.starts_with("free some space on the file system mounted at /proc ("))
      << advice;
  EXPECT_TRUE(advice.ends_with(" free of 0 bytes), then run again")) << advice;
  // A name in the current directory that does not exist yet: the directory's file system.
  const std::string here = SpaceAdvice("NO-SUCH-FILE.ASC");
  EXPECT_TRUE(here.starts_with("free some space on the file system mounted at /")) << here;
}

TEST(FileAdvice, AccessNamesTheUserTheAccessAndTheAbsolutePath) {
  namespace fs = std::filesystem;
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(AccessAdvice("zelkam.inf", FileAccess::kList),
            "user " + RunUserName() + " needs read access to the directory " + cwd);
  // The missing directory ends the search test without a complaint, so the advice falls through to
  // the file itself.
  EXPECT_EQ(
      AccessAdvice("NO-SUCH-DIR/Q.TXT", FileAccess::kRead),
      "user " + RunUserName() + " needs read access to the file " + cwd + "/NO-SUCH-DIR/Q.TXT");
  // The file does not exist, so the directory is named instead.
  EXPECT_EQ(AccessAdvice("NEW.ASC", FileAccess::kWrite),
            "user " + RunUserName() + " needs write access to the directory " + cwd);
}

}  // namespace
}  // namespace zelkam
