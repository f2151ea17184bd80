#include "linux/posix_scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "linux/posix_descriptor.h"
#include "linux/posix_file_errors.h"
#include "linux/posix_io.h"
#include "platform/scratch_space.h"

namespace zelkam {
namespace {

constexpr mode_t kScratchMode = 0600;  // only this user: it holds a copy of the collection
constexpr const char* kDefaultTemporaryDirectory = "/tmp";
constexpr const char* kScratchPattern = "/zelkam-XXXXXX";  // mkostemp fills in the X's

// The space of the file system that holds `fd`; nullopt when it cannot be told.
std::optional<FileSystemSpace> SpaceOf(int fd) {
  struct statvfs vfs;
  if (::fstatvfs(fd, &vfs) != 0) return std::nullopt;
  // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes make 4,096,000 bytes.
  // Widening before the multiplication keeps large volumes from overflowing a narrower type.
  const auto unit = static_cast<std::uint64_t>(vfs.f_frsize);
  return FileSystemSpace{static_cast<std::uint64_t>(vfs.f_blocks) * unit,
                         static_cast<std::uint64_t>(vfs.f_bavail) * unit};
}

class PosixScratchFile final : public ScratchFile {
 public:
  PosixScratchFile(int fd, std::string directory) : fd_(fd), directory_(std::move(directory)) {}

  void Write(std::string_view bytes) override {
    if (!guard_.Allows(bytes.size(), [this] { return SpaceOf(fd_.get()); })) {
      RaiseScratchNearlyFull(directory_);
    }
    if (const int err = WriteAll(fd_.get(), bytes); err != 0) {
      RaiseFileError(WriteError(err), err, directory_);
    }
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    if (const int err = ReadSome(fd_.get(), buffer, size, got); err != 0) {
      RaiseFileError(ReadError(err), err, directory_);
    }
    return got;
  }
  std::optional<FileStamp> Stamp() override { return StampOf(fd_.get()); }
  void Seek(std::uint64_t offset) override {
    if (const int err = SeekTo(fd_.get(), offset); err != 0) {
      RaiseFileError(ReadError(err), err, directory_);
    }
  }

 private:
  Descriptor fd_;
  std::string directory_;  // named in the report of a failure
  ScratchSpaceGuard guard_;
};

// The file systems without O_TMPFILE answer one of these.
bool LacksUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

std::string TemporaryDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : kDefaultTemporaryDirectory;
}

std::unique_ptr<ScratchFile> CreateScratchFileIn(const std::string& directory) {
  int fd;
  do {
    fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kScratchMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && LacksUnnamedFiles(errno)) {
    std::string path = directory + kScratchPattern;
    // The name is filled in within path itself, which the unlink then needs. If this fails too,
    // its errno replaces the first one and is the one reported below.
    fd = ::mkostemp(path.data(), O_CLOEXEC);  // made with mode 0600
    if (fd >= 0) ::unlink(path.c_str());
  }
  if (fd < 0) {
    const int err = errno;  // before the stat below sets its own
    struct stat st;
    // Lets the error tell a missing directory from one that is there but refuses the file.
    const bool exists = ::stat(directory.c_str(), &st) == 0;
    RaiseFileError(OpenForWritingError(err, exists), err, directory);
  }
  return std::make_unique<PosixScratchFile>(fd, directory);
}

}  // namespace zelkam
