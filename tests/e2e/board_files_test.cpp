// Display files as boards keep them: behind symbolic links, owned by the board's user, in
// directories the nightly run may not add to, hard-linked. The bytes are those of a plain run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";
constexpr uid_t kNobody = 65534;
constexpr const char* kOld = "yesterday's quote\r\n";

class BoardFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    work = dir.path() / "work";
    art = dir.path() / "art";
    fs::create_directories(work);
    fs::create_directories(art);
    fs::copy_file(kSample, work / "QUOTES.TXT");
    WriteFile(work / "zelkam.inf", " 3 \r\n 15 \r\n");
    // What a plain run writes for the same state, in a directory of its own.
    const fs::path plain = dir.path() / "plain";
    fs::create_directories(plain);
    fs::copy_file(kSample, plain / "QUOTES.TXT");
    WriteFile(plain / "zelkam.inf", " 3 \r\n 15 \r\n");
    EXPECT_EQ(WaitFor(StartZelkam(plain, {"QUOTES.TXT", "TODAY", "-", "NS"})), 0);
    asc = ReadFile(plain / "TODAY.ASC");
    ans = ReadFile(plain / "TODAY.ANS");
    ASSERT_FALSE(asc.empty());
  }
  int Run() { return WaitFor(StartZelkam(work, {"QUOTES.TXT", "TODAY", "-", "NS"})); }
  static struct stat StatOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
  }
  static bool root() { return ::geteuid() == 0; }
  // Whether another user can run the binary: it and every directory above it open to others.
  // A build below a private directory (a clone in /root) is not.
  static bool OthersMayRun() {
    for (fs::path p = fs::absolute(ZELKAM_BINARY);; p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
      if (p == p.root_path()) return true;
    }
  }

  TempDir dir;
  fs::path work;
  fs::path art;
  std::string asc;
  std::string ans;
};

TEST_F(BoardFiles, RelativeAndAbsoluteLinksReplaceTheirTargetsAndStayLinks) {
  WriteFile(art / "today.asc", kOld);
  WriteFile(art / "today.ans", kOld);
  fs::create_symlink("../art/today.asc", work / "TODAY.ASC");
  fs::create_symlink(art / "today.ans", work / "TODAY.ANS");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::is_symlink(work / "TODAY.ASC"));
  EXPECT_TRUE(fs::is_symlink(work / "TODAY.ANS"));
  EXPECT_EQ(ReadFile(art / "today.asc"), asc);
  EXPECT_EQ(ReadFile(art / "today.ans"), ans);
  EXPECT_TRUE(TemporaryDisplayFiles(art).empty());
  EXPECT_TRUE(TemporaryDisplayFiles(work).empty());
}

TEST_F(BoardFiles, ALinkToTheNullDeviceIsWrittenAndNothingIsMadeInDev) {
  fs::create_symlink("/dev/null", work / "TODAY.ASC");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::is_symlink(work / "TODAY.ASC"));
  EXPECT_EQ(ReadFile(work / "TODAY.ANS"), ans);
  EXPECT_TRUE(TemporaryDisplayFiles("/dev").empty());
}

TEST_F(BoardFiles, ALinkPlantedByAnotherUserIsRefusedWith75) {
  if (!root()) GTEST_SKIP() << "needs root to give a link to another user";
  WriteFile(art / "precious", kOld);
  fs::create_symlink(art / "precious", work / "TODAY.ASC");
  ASSERT_EQ(::lchown((work / "TODAY.ASC").c_str(), kNobody, kNobody), 0);
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  const Outcome r = RunZelkam(work, {"QUOTES.TXT", "TODAY", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("An ERROR has occurred at line  110 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error number  75 "), std::string::npos) << r.err;
  EXPECT_NE(
      Unbroken(r.err).find(
          " TODAY.ASC: a symbolic link of nobody (uid 65534) to an entry of root (uid 0): not "
          "followed, as another user's link could steer the run; a link is followed only when "
          "it belongs to root, to the run's user or to the owner of what it leads to (chown "
          "-h)\n"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(art / "precious"), kOld);
  EXPECT_TRUE(TemporaryDisplayFiles(art).empty());
}

// A link's folder that another user may swap between two looks at a name must be looked at
// once: every name on the way to the display files is looked up alone, on the directory that
// holds it, so the folder that was judged is the folder written. Shown by the run's own calls.
TEST_F(BoardFiles, ALinkIsFollowedOneNameAtATimeAndNeverLookedUpAgainWhole) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  fs::create_directories(art / "real");
  WriteFile(art / "real" / "today.asc", kOld);
  fs::create_symlink("real", art / "d");
  fs::create_symlink("../art/d/today.asc", work / "TODAY.ASC");
  fs::create_symlink(art / "d" / "today.ans", work / "TODAY.ANS");  // absolute, and new
  const fs::path trace = dir.path() / "trace";
  const std::string command = "cd '" + work.string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=%file -o '" +
                              trace.string() + "' '" ZELKAM_BINARY "' QUOTES.TXT TODAY - NS" +
                              " < /dev/null > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadFile(art / "real" / "today.asc"), asc);
  EXPECT_EQ(ReadFile(art / "real" / "today.ans"), ans);
  std::istringstream lines(ReadFile(trace));
  const std::regex first_name(R"re("([^"]*)")re");  // the name a call is given
  int links_looked_at = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch name;
    if (!std::regex_search(line, name, first_name)) continue;
    EXPECT_EQ(name[1].str().find("art/"), std::string::npos)
        << "a path through the folder: " << line;
    if (std::regex_search(line, std::regex(R"(openat\(\d+, "d", .*O_NOFOLLOW.*O_PATH)"))) {
      ++links_looked_at;
    }
  }
  // Once for each display file as the run makes sure it is not the state file, and once for
  // each as it is written.
  EXPECT_EQ(links_looked_at, 4) << "the folder link, twice for each display file";
}

TEST_F(BoardFiles, ModeOwnerAndGroupAreKeptUnderARootRun) {
  if (!root()) GTEST_SKIP() << "needs root to own files of another user";
  WriteFile(work / "TODAY.ASC", kOld);
  ASSERT_EQ(::chown((work / "TODAY.ASC").c_str(), kNobody, 0), 0);
  ASSERT_EQ(::chmod((work / "TODAY.ASC").c_str(), 0640), 0);
  const ino_t before = StatOf(work / "TODAY.ASC").st_ino;
  ASSERT_EQ(Run(), 0);
  const struct stat st = StatOf(work / "TODAY.ASC");
  EXPECT_EQ(ReadFile(work / "TODAY.ASC"), asc);
  EXPECT_NE(st.st_ino, before) << "replaced, not written over";
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(BoardFiles, AGroupWritableFileInADirectoryTheRunCannotWriteIsWrittenInPlace) {
  if (!root()) GTEST_SKIP() << "needs root to run as another user";
  if (!OthersMayRun()) GTEST_SKIP() << "another user cannot reach " << ZELKAM_BINARY;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(work.c_str(), 0777), 0);  // the run's own state lives here
  for (const char* name : {"TODAY.ASC", "TODAY.ANS"}) {
    WriteFile(art / name, std::string(5000, 'o'));
    ASSERT_EQ(::chown((art / name).c_str(), 0, kNobody), 0);
    ASSERT_EQ(::chmod((art / name).c_str(), 0664), 0);
  }
  const ino_t before = StatOf(art / "TODAY.ASC").st_ino;
  EXPECT_EQ(WaitFor(StartZelkam(work, {"QUOTES.TXT", "..\\ART\\TODAY", "-", "NS"}, {}, true)), 0);
  EXPECT_EQ(ReadFile(art / "TODAY.ASC"), asc);
  EXPECT_EQ(ReadFile(art / "TODAY.ANS"), ans);
  EXPECT_EQ(StatOf(art / "TODAY.ASC").st_ino, before);
  EXPECT_TRUE(TemporaryDisplayFiles(art).empty());
}

TEST_F(BoardFiles, AHardLinkedFileIsWrittenInPlaceForEveryName) {
  WriteFile(work / "TODAY.ASC", std::string(5000, 'o'));
  fs::create_hard_link(work / "TODAY.ASC", art / "copy.asc");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(work / "TODAY.ASC"), asc);
  EXPECT_EQ(ReadFile(art / "copy.asc"), asc);
}

}  // namespace
}  // namespace zelkam::e2e
