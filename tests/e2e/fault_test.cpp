// Faults injected for real: a full disk, a read-only directory, a failing trap, a directory
// where a display file goes, a planted link; a full or read-only file system under the display
// files, which must keep yesterday's quote. Tests that need root (to mount a tmpfs) report
// themselves skipped without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";

// A small tmpfs mounted on a fresh directory for the test's lifetime.
class Tmpfs {
 public:
  explicit Tmpfs(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") == 0;
  }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// Writes a filler file until the file system has no room left.
void FillUp(const fs::path& dir) {
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string chunk(4096, 'f');
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  for (std::size_t n = 1; ::write(fd, chunk.data(), n) > 0;) {
  }
  ::close(fd);
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    work = dir.path() / "work";
    fs::create_directories(work);
    keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  }
  void Populate(const std::string& state) {
    fs::copy_file(kSample, work / "QUOTES.TXT");
    WriteFile(work / "zelkam.inf", state);
  }
  TempDir dir;
  fs::path work;
  Options keys;
};

TEST_F(Faults, FullDiskKeepsTheOldState) {
  Tmpfs tmpfs(work);
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  Populate(" 3 \r\n 15 \r\n");
  FillUp(work);
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("An ERROR has occurred at line  521 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error number  61 "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nzelkam: zelkam.tmp: No space left on device\n")) << r.err;
  EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 3 \r\n 15 \r\n");
  EXPECT_FALSE(fs::exists(work / "zelkam.tmp"));
  EXPECT_FALSE(fs::exists(work / "OUT.ASC"));
}

TEST_F(Faults, ReadOnlyDirectoryChangesNothing) {
  Tmpfs tmpfs(work);
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  Populate(" 3 \r\n 15 \r\n");
  ASSERT_TRUE(tmpfs.MakeReadOnly());
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line  521 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error number  75 "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nzelkam: zelkam.tmp: Read-only file system\n")) << r.err;
  EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 3 \r\n 15 \r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2);
}

TEST_F(Faults, FailureInsideTheTrapIsFatalAndRestoresTheTerminal) {
  fs::create_directories(work / "zelkam.tmp");  // the fresh state file cannot be written
  fs::copy_file(kSample, work / "QUOTES.TXT");
  std::vector<std::pair<double, std::string>> screen;
  Options options;
  options.terminal = options.stdout_on_terminal = true;
  options.screen = &screen;
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zelkam: fatal: error 75 (Path/File access error) at line 521 while handling "
            "error 53 at line 521\n");
  std::string shown;
  for (const auto& [at, bytes] : screen) shown += bytes;
  EXPECT_TRUE(shown.ends_with("\x1b[0m")) << "the colours are given back";
  EXPECT_FALSE(fs::exists(work / "zelkam.inf"));
}

// The display files live on a file system of their own ("art"), the state beside the quotes.
class DisplayFaults : public Faults {
 protected:
  static constexpr const char* kOldAsc = "\r\nyesterday\r\n";
  static constexpr const char* kOldAns = "\x1b[1;33m\r\nyesterday\x1b[0;38m\r\n";
  void PopulateArt() {
    Populate(" 3 \r\n 15 \r\n");
    WriteFile(work / "art" / "OUT.ASC", kOldAsc);
    WriteFile(work / "art" / "OUT.ANS", kOldAns);
  }
  void ExpectFailureKeepingYesterday(const Outcome& r, const char* error) {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("An ERROR has occurred at line  110 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("Error number  ") + error + " "), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 4 \r\n 15 \r\n");  // the rotation went on
    EXPECT_EQ(ReadFile(work / "art" / "OUT.ASC"), kOldAsc);
    EXPECT_EQ(ReadFile(work / "art" / "OUT.ANS"), kOldAns);
    EXPECT_TRUE(TemporaryDisplayFiles(work / "art").empty());
  }
};

TEST_F(DisplayFaults, FullFileSystemKeepsTheOldDisplayFiles) {
  Tmpfs tmpfs(work / "art");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  PopulateArt();
  FillUp(work / "art");
  ExpectFailureKeepingYesterday(RunZelkam(work, {"QUOTES.TXT", "ART\\OUT", "-", "NS"}, keys), "61");
}

TEST_F(DisplayFaults, ReadOnlyFileSystemKeepsTheOldDisplayFiles) {
  Tmpfs tmpfs(work / "art");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  PopulateArt();
  ASSERT_TRUE(tmpfs.MakeReadOnly());
  ExpectFailureKeepingYesterday(RunZelkam(work, {"QUOTES.TXT", "ART\\OUT", "-", "NS"}, keys), "75");
}

TEST_F(Faults, DirectoryWhereTheAnsFileGoes) {
  fs::create_directories(work / "OUT.ANS");
  Populate(" 3 \r\n 15 \r\n");
  WriteFile(work / "OUT.ASC", "old");
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line  112 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error number  75 "), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 4 \r\n 15 \r\n");  // the state went on
  EXPECT_NE(ReadFile(work / "OUT.ASC"), "old");                 // the new .ASC is in place
  EXPECT_TRUE(ReadFile(work / "OUT.ASC").starts_with("\r\n\r\nSlow answers are still answers."));
  EXPECT_TRUE(fs::is_directory(work / "OUT.ANS"));
  EXPECT_TRUE(TemporaryDisplayFiles(work).empty());
}

TEST_F(Faults, PlantedLinkAtTheTemporaryFileIsNeverFollowed) {
  Populate(" 3 \r\n 15 \r\n");
  WriteFile(dir.path() / "precious", "do not touch");
  fs::create_symlink(dir.path() / "precious", work / "zelkam.tmp");
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.path() / "precious"), "do not touch");
  EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 4 \r\n 15 \r\n");
  EXPECT_FALSE(fs::exists(work / "zelkam.tmp"));
}

}  // namespace
}  // namespace zelkam::e2e
