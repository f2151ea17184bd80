// Faults injected for real: a full disk, a read-only directory, a failing trap, a directory
// where a display file goes, a planted link; a full or read-only file system under the display
// files, which must keep yesterday's quote; an endless collection copied to a small $TMPDIR.
// Tests that need root (to mount a tmpfs) report themselves skipped without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";

// A small tmpfs mounted on a fresh directory for the test's lifetime.
class Tmpfs {
 public:
  explicit Tmpfs(const fs::path& where, std::string size = "256k")
      : where_(where), size_("size=" + std::move(size)) {
    fs::create_directories(where_);
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", where_.c_str(), "tmpfs", 0, (size_ + ",mode=0755").c_str()) == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, size_.c_str()) == 0;
  }
  // True when no byte of it is in use (a tmpfs counts the pages its files hold).
  bool Unused() const {
    struct statvfs vfs;
    return ::statvfs(where_.c_str(), &vfs) == 0 && vfs.f_bfree == vfs.f_blocks &&
           fs::is_empty(where_);
  }

 private:
  fs::path where_;
  std::string size_;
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
  EXPECT_TRUE(Unbroken(r.err).ends_with(
      " error 61 (Disk full) at line 521 (see man zelkam, ERRORS) zelkam.tmp: No space "
      "left on device; free some space on the file system mounted at " +
      fs::canonical(work).string() + " (0 bytes free of 256 KiB), then run again\n"))
      << r.err;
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
  EXPECT_TRUE(Unbroken(r.err).ends_with(
      " zelkam.tmp: Read-only file system; the file system mounted at " +
      fs::canonical(work).string() +
      " is read-only (mounted so, or not among a service's ReadWritePaths=); make it writable for "
      "the run\n"))
      << r.err;
  EXPECT_EQ(ReadFile(work / "zelkam.inf"), " 3 \r\n 15 \r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2);
}

TEST_F(Faults, FailureInsideTheTrapIsFatalAndRestoresTheTerminal) {
  fs::create_directories(work / "zelkam.tmp" / "in-the-way");  // no fresh state file can be made
  fs::copy_file(kSample, work / "QUOTES.TXT");
  std::vector<std::pair<double, std::string>> screen;
  Options options;
  options.terminal = options.stdout_on_terminal = true;
  options.screen = &screen;
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      r.err.starts_with("zelkam: fatal: error 75 (Path/File access error) at line 521 "
                        "(see man zelkam)\n"
                        "zelkam: while creating the state file zelkam.inf, which did not "
                        "exist yet\n"
                        "zelkam: zelkam.tmp: "))
      << r.err;
  EXPECT_EQ(r.err.find("error 53"), std::string::npos) << r.err;
  std::string shown;
  for (const auto& [at, bytes] : screen) shown += bytes;
  EXPECT_TRUE(shown.ends_with("\x1b[0m")) << "the colours are given back";
  EXPECT_FALSE(fs::exists(work / "zelkam.inf"));
}

// The first run on a full disk: the recovery of the missing state file cannot write it. The
// report names the failure itself (61 at line 521), the file, and where to free space, never the
// missing state file; on the terminal it follows the show in the terminal's own colours.
TEST_F(Faults, AFullDiskOnAFirstRunIsAFatalReportOfTheFullDisk) {
  Tmpfs tmpfs(work, "64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  fs::copy_file(kSample, work / "QUOTES.TXT");
  FillUp(work);
  std::vector<std::pair<double, std::string>> screen;
  Options options;
  options.terminal = options.stdout_on_terminal = options.stderr_on_terminal = true;
  options.press_keys = true;  // the start-up pause
  options.screen = &screen;
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "TODAY"}, options);
  EXPECT_EQ(r.status, 2);
  std::string shown;
  for (const auto& [at, bytes] : screen) shown += bytes;
  std::erase(shown, '\r');
  const std::size_t report = shown.find(
      "\x1b[0mzelkam: fatal: error 61 (Disk full) at line 521 (see man zelkam)\n"
      "zelkam: while creating the state file zelkam.inf, which did not exist yet\n"
      "zelkam: zelkam.tmp: ");
  ASSERT_NE(report, std::string::npos) << shown;
  EXPECT_NE(Unbroken(shown.substr(report))
                .find(" zelkam.tmp: No space left on device; free some space on the file system "
                      "mounted at " +
                      fs::canonical(work).string() + " (0 bytes free of 64 KiB), then run again\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("error 53"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("\x1b[0m")) << "the colours are given back";
  EXPECT_FALSE(fs::exists(work / "zelkam.inf"));
  EXPECT_FALSE(fs::exists(work / "zelkam.tmp"));
  EXPECT_EQ(r.local_modes_after, r.local_modes_before);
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

// $TMPDIR on a file system of its own, as small as a full /tmp is to an endless collection.
class ScratchFaults : public Faults {
 protected:
  void SetUp() override {
    Faults::SetUp();
    keys.env = {{"TMPDIR", tmpdir.string()}};
  }
  // What follows the collection's name on the line that says what to do.
  std::string Reason() const {
    return "is not a regular file, so it is copied to $TMPDIR (" + tmpdir.string() +
           "): nearly full, less than 5 % of it would be left free; set TMPDIR to a larger file "
           "system, or give the collection as a regular file\n";
  }
  fs::path tmpdir = dir.path() / "tmp";
};

// /dev/zero never ends, and its NULs are dropped: one endless empty line. Its copy stops before
// the file system is full, the run fails at the count, and the copy is gone with the run.
TEST_F(ScratchFaults, AnEndlessCollectionStopsBeforeItFillsTmpdir) {
  Tmpfs tmpfs(tmpdir, "20m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  const Outcome r = RunZelkam(work, {"/dev/zero", "TODAY", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Unbroken(r.err).ends_with(
      " error 61 (Disk full) at line 500 (see man zelkam, ERRORS) /dev/zero: " + Reason()))
      << r.err;
  EXPECT_TRUE(tmpfs.Unused());
  EXPECT_TRUE(fs::is_empty(work));  // no state file, no display files
}

TEST_F(ScratchFaults, TheCheckOfAnEndlessCollectionStopsToo) {
  Tmpfs tmpfs(tmpdir, "20m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  const Outcome r = RunZelkam(work, {"--check", "/dev/zero"}, keys);
  EXPECT_EQ(r.status, 2);  // it cannot be read
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Unbroken(r.err), "zelkam: /dev/zero: Disk full (error 61): " + Reason());
  EXPECT_TRUE(tmpfs.Unused());
}

// The reserve costs a collection that fits nothing: three quarters of the file system, through
// a pipe, gives the same files as a regular file.
TEST_F(ScratchFaults, APipedCollectionThatFitsIsCopiedWhole) {
  Tmpfs tmpfs(tmpdir, "20m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  const std::string sample = ReadFile(kSample);
  std::string collection;
  while (collection.size() < (std::size_t{15} << 20)) collection += sample;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::fcntl(ends[0], F_SETFD, 0);  // only the read end reaches the program, as /dev/fd/N
  std::thread writer([&] {
    for (std::size_t done = 0; done < collection.size();) {
      const ssize_t n = ::write(ends[1], collection.data() + done, collection.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  const Outcome piped =
      RunZelkam(work, {"/dev/fd/" + std::to_string(ends[0]), "TODAY", "-", "NS"}, keys);
  ::close(ends[0]);
  writer.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(tmpfs.Unused());

  const fs::path regular = dir.path() / "regular";
  fs::create_directories(regular);
  WriteFile(regular / "QUOTES.TXT", collection);
  EXPECT_EQ(RunZelkam(regular, {"QUOTES.TXT", "TODAY", "-", "NS"}, keys).status, 0);
  for (const char* name : {"zelkam.inf", "TODAY.ASC", "TODAY.ANS"}) {
    EXPECT_EQ(ReadFile(work / name), ReadFile(regular / name)) << name;
  }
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
