/*
 * Checks the errno mappings by calling them directly with errno constants, so no file or failing
 * device is needed. The two opens and the rename run through tables whose rows hold the inputs and
 * the expected number; reading, writing and locking are checked one call at a time. A failed row
 * prints its errno and the loop goes on to the next.
 */
#include "linux/posix_file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelkam {
namespace {

using E = ErrorNumber;

// The EMFILE and EIO rows hold the fallback in place: causes with no case of their own, device
// errors included, are reported as kFileNotFound.
TEST(FileErrors, OpenForReading) {
  const struct {
    int err;
    bool parent_exists;
    E expected;
  } cases[] = {
      {ENOENT, true, E::kFileNotFound},        {ENOENT, false, E::kPathNotFound},
      {ENOTDIR, true, E::kPathNotFound},       {ENAMETOOLONG, true, E::kBadFileName},
      {EACCES, true, E::kPathFileAccessError}, {EPERM, true, E::kPathFileAccessError},
      {EISDIR, true, E::kPathFileAccessError}, {ETXTBSY, true, E::kPermissionDenied},
      {EAGAIN, true, E::kPermissionDenied},    {EMFILE, true, E::kFileNotFound},
      {EIO, true, E::kFileNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenForReadingError(c.err, c.parent_exists), c.expected) << "errno " << c.err;
  }
}

// EMFILE and EIO differ here from the reading table. The ENOSPC row guards the order of the
// checks: if DeviceError were asked first, it would give kDiskFull.
TEST(FileErrors, OpenForWriting) {
  const struct {
    int err;
    bool parent_exists;
    E expected;
  } cases[] = {
      {ENOENT, false, E::kPathNotFound},      {ENOTDIR, true, E::kPathNotFound},
      {ENAMETOOLONG, true, E::kBadFileName},  {EACCES, true, E::kPathFileAccessError},
      {EROFS, true, E::kPathFileAccessError}, {EISDIR, true, E::kPathFileAccessError},
      {EMFILE, true, E::kTooManyFiles},       {ENFILE, true, E::kTooManyFiles},
      {ENOSPC, true, E::kTooManyFiles},       {EIO, true, E::kDeviceIoError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenForWritingError(c.err, c.parent_exists), c.expected) << "errno " << c.err;
  }
}

// The two ENOENT rows differ only in their flags, which decide the number. EINVAL and EIO have no
// case in the switch: EIO is answered by DeviceError, EINVAL by the fallback after it.
TEST(FileErrors, Rename) {
  const struct {
    int err;
    bool old_exists;
    bool parent_exists;
    E expected;
  } cases[] = {
      {ENOENT, false, true, E::kFileNotFound},     {ENOENT, true, false, E::kPathNotFound},
      {ENOTDIR, true, true, E::kPathNotFound},     {EEXIST, true, true, E::kFileAlreadyExists},
      {EISDIR, true, true, E::kFileAlreadyExists}, {EACCES, true, true, E::kFileAlreadyExists},
      {EXDEV, true, true, E::kRenameAcrossDisks},  {EINVAL, true, true, E::kIllegalFunctionCall},
      {EIO, true, true, E::kDeviceIoError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenameError(c.err, c.old_exists, c.parent_exists), c.expected) << "errno " << c.err;
  }
}

// ENOSPC is kDiskFull here, unlike at an open for writing. ENOLCK reaches LockError's default
// case.
TEST(FileErrors, ReadWriteAndLock) {
  EXPECT_EQ(ReadError(EIO), E::kDeviceIoError);
  EXPECT_EQ(WriteError(ENOSPC), E::kDiskFull);
  EXPECT_EQ(WriteError(EDQUOT), E::kDiskFull);
  EXPECT_EQ(WriteError(EIO), E::kDeviceIoError);
  EXPECT_EQ(WriteError(ENOMEDIUM), E::kDiskNotReady);
  EXPECT_EQ(WriteError(EUCLEAN), E::kDiskMediaError);
  EXPECT_EQ(LockError(ENOLCK), E::kTooManyFiles);
  EXPECT_EQ(LockError(EACCES), E::kPathFileAccessError);
}

}  // namespace
}  // namespace zelkam
