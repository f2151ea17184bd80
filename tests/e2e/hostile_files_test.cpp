// What another user, or a careless set-up, can put in a root run's way: folder links of theirs,
// links to files only root may read, a state file that is no regular file, a FIFO at a display
// name, a directory at zelkam.tmp, files mounted over their names. None of it may steer a run,
// stall it, or show what it should not; each ends at once with its error and what to do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kSecret = "rootpw:$6$SECRETHASH:19000:0:99999:7:::\n";
constexpr const char* kQuotes = "owned\r\n!\r\n";

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the other user must reach their folder
    WriteFile(dir.path() / "Q.TXT", kQuotes);
    WriteFile(dir.path() / "secret", kSecret);
    ASSERT_EQ(::chmod((dir.path() / "secret").c_str(), 0600), 0);
  }
  static bool root() { return ::geteuid() == 0; }
  // Runs `command` as the user nobody, as that user would plant a link.
  static bool AsNobody(const std::string& command) {
    return std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups " + command).c_str()) ==
           0;
  }
  // A run that may not hang: it is killed after 10 s (status 128 + 9 then).
  Outcome Run(const std::vector<std::string>& args, const fs::path& where = {}) {
    Options options;
    options.watch = [](int pid, int, std::chrono::duration<double> since) {
      if (since > std::chrono::seconds(10)) ::kill(pid, SIGKILL);
      return true;
    };
    return RunZelkam(where.empty() ? dir.path() : where, args, options);
  }
  static void ExpectRefused(const Outcome& r, const char* line, const std::string& advice) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("An ERROR has occurred at line  ") + line + " "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Error number  75 "), std::string::npos) << r.err;
    EXPECT_NE(Unbroken(r.err).find(advice), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SECRETHASH"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("SECRETHASH"), std::string::npos) << r.out;
  }

  TempDir dir;
};

// A folder link planted by another user in a folder of theirs leads a root run's display files
// into root's own folder; with a relative name and an absolute one. The run's own folder link
// still leads there.
TEST_F(Hostile, AFolderLinkOfAnotherUserNeverSteersTheDisplayFiles) {
  if (!root()) GTEST_SKIP() << "needs root to run as another user";
  const fs::path etc = dir.path() / "etc";
  const fs::path bbs = dir.path() / "bbs";
  fs::create_directories(etc);
  fs::create_directories(bbs);
  ASSERT_EQ(::chown(bbs.c_str(), kNobody, kNobody), 0);
  if (!AsNobody("ln -s '" + etc.string() + "' '" + (bbs / "text").string() + "'")) {
    GTEST_SKIP() << "needs setpriv";
  }
  for (const std::string& name :
       {(bbs / "text" / "TODAY").string(), std::string("bbs/text/TODAY")}) {
    SCOPED_TRACE(name);
    ExpectRefused(Run({"Q.TXT", name, "-", "NS"}), "110",
                  "text: a symbolic link of nobody (uid 65534) to an entry of root (uid 0)");
    EXPECT_TRUE(fs::is_empty(etc));
  }
  fs::create_symlink(etc, dir.path() / "mine");
  EXPECT_EQ(Run({"Q.TXT", "mine/TODAY", "-", "NS"}).status, 0);
  EXPECT_EQ(ReadFile(etc / "TODAY.ASC"), "\r\nowned\r\n");
}

// A collection that is another user's link to a file only root may read is refused, and
// nothing of it is published, nor shown by the check.
TEST_F(Hostile, ACollectionThatIsAnotherUsersLinkToARootFileIsNeverRead) {
  if (!root()) GTEST_SKIP() << "needs root to run as another user";
  const fs::path bbs = dir.path() / "bbs";
  fs::create_directories(bbs);
  ASSERT_EQ(::chown(bbs.c_str(), kNobody, kNobody), 0);
  if (!AsNobody("ln -s ../secret '" + (bbs / "Q.TXT").string() + "'")) {
    GTEST_SKIP() << "needs setpriv";
  }
  ExpectRefused(Run({"Q.TXT", "OUT", "-", "NS"}, bbs), "500",
                "Q.TXT: a symbolic link of nobody (uid 65534) to an entry of root (uid 0)");
  EXPECT_FALSE(fs::exists(bbs / "OUT.ASC"));
  EXPECT_FALSE(fs::exists(bbs / "OUT.ANS"));
  const Outcome check = Run({"--check", "Q.TXT"}, bbs);
  EXPECT_EQ(check.status, 2) << "the collection cannot be read";
  EXPECT_EQ(check.out.find("SECRETHASH"), std::string::npos) << check.out;
  EXPECT_EQ(check.err.find("SECRETHASH"), std::string::npos) << check.err;
}

// zelkam.inf must be a regular file of its own: a device, a FIFO, another user's link to a file
// only root may read end the run at once, leave the entry as it stands and print nothing of it;
// so does the check, which reads the state file the same way.
TEST_F(Hostile, AStateFileThatIsNoRegularFileEndsAtOnce) {
  const fs::path state = dir.path() / "zelkam.inf";
  const struct {
    const char* what;
    bool needs_root;
    void (*plant)(const fs::path& state, const fs::path& dir);
    const char* advice;
  } cases[] = {
      {"a link to /dev/zero", false,
       [](const fs::path& s, const fs::path&) { fs::create_symlink("/dev/zero", s); },
       "zelkam.inf: is a character device, not a regular file"},
      {"a FIFO", false, [](const fs::path& s, const fs::path&) { ::mkfifo(s.c_str(), 0644); },
       "zelkam.inf: is a FIFO, not a regular file"},
      {"another user's link to a root-only file", true,
       [](const fs::path& s, const fs::path& d) {
         fs::create_symlink(d / "secret", s);
         if (::lchown(s.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "lchown";
       },
       "zelkam.inf: a symbolic link of nobody (uid 65534) to an entry of root (uid 0)"},
      {"a hard link to a root-only file", false,
       [](const fs::path& s, const fs::path& d) { fs::create_hard_link(d / "secret", s); },
       "zelkam.inf: is a file with other hard links, not a regular file of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !root()) continue;
    c.plant(state, dir.path());
    struct stat before {};
    ASSERT_EQ(::lstat(state.c_str(), &before), 0);
    const Outcome r = Run({"Q.TXT", "OUT", "-", "NS"});
    ExpectRefused(r, "521", c.advice);
    EXPECT_LT(r.elapsed.count(), 5.0) << "no hang";
    const Outcome check = Run({"--check", "Q.TXT"});
    EXPECT_EQ(check.status, 1);
    EXPECT_LT(check.elapsed.count(), 5.0) << "no hang";
    EXPECT_EQ(check.out.find("SECRETHASH"), std::string::npos) << check.out;
    EXPECT_EQ(check.err.find("SECRETHASH"), std::string::npos) << check.err;
    struct stat after {};
    ASSERT_EQ(::lstat(state.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "left as it stands";
    EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "OUT.ASC"));
    fs::remove(state);
  }
}

// Hard links to root's file planted in another user's folder (where the system does not protect
// hard links, anyone may make them): one at a display name is not written through, one at the
// marker of unfinished runs is never cut or written; root's file stays as it was.
TEST_F(Hostile, AnotherUsersHardLinksToARootFileAreNeverWrittenThrough) {
  if (!root()) GTEST_SKIP() << "needs root to plant another user's folder";
  const fs::path bbs = dir.path() / "bbs";
  fs::create_directories(bbs);
  ASSERT_EQ(::chown(bbs.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::link((dir.path() / "secret").c_str(), (bbs / "OUT.ASC").c_str()), 0);
  ExpectRefused(Run({"Q.TXT", "bbs/OUT", "-", "NS"}), "110",
                "written in place only in a directory");
  fs::remove(bbs / "OUT.ASC");
  ASSERT_EQ(::link((dir.path() / "secret").c_str(), (bbs / ".zelkam-writing").c_str()), 0);
  const Outcome r = Run({"Q.TXT", "bbs/OUT", "-", "NS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(bbs / "OUT.ASC"), "\r\nowned\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "secret"), kSecret);
  EXPECT_FALSE(fs::exists(bbs / ".zelkam-writing"));
}

// The state file is read and replaced at one entry: its name as given (a file of another
// letter case beside it is neither read nor changed, the program's own name and a --state one
// alike), and through a link of the run's own to that link's target, which advances while the
// link stays.
TEST_F(Hostile, TheStateFileIsReadAndReplacedAtOneEntry) {
  constexpr const char* kFour = "A1\r\n!\r\nA2\r\n!\r\nA3\r\n!\r\nA4\r\n!\r\n";
  constexpr const char* kAtTwo = " 2 \r\n 4 \r\n";
  const struct {
    const char* beside;
    std::vector<std::string> args;
    const char* own;
  } cases[] = {
      {"STATE.INF", {"--state=state.inf", "F.TXT", "OUT", "-", "NS"}, "state.inf"},
      {"ZELKAM.INF", {"F.TXT", "OUT", "-", "NS"}, "zelkam.inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beside);
    const fs::path here = dir.path() / c.own;
    fs::create_directories(here.string() + ".d");
    const fs::path d = here.string() + ".d";
    WriteFile(d / "F.TXT", kFour);
    WriteFile(d / c.beside, kAtTwo);
    ASSERT_EQ(Run(c.args, d).status, 0);
    EXPECT_EQ(ReadFile(d / "OUT.ASC"), "\r\nA1\r\n");
    EXPECT_EQ(ReadFile(d / c.own), " 1 \r\n 4 \r\n");
    EXPECT_EQ(ReadFile(d / c.beside), kAtTwo);
  }
  const fs::path linked = dir.path() / "linked";
  fs::create_directories(linked / "var");
  WriteFile(linked / "F.TXT", kFour);
  WriteFile(linked / "var" / "state", kAtTwo);
  fs::create_symlink("var/state", linked / "zelkam.inf");
  for (const char* shown : {"\r\n\r\nA3\r\n", "\r\n\r\nA4\r\n"}) {
    ASSERT_EQ(Run({"F.TXT", "OUT", "-", "NS"}, linked).status, 0);
    EXPECT_EQ(ReadFile(linked / "OUT.ASC"), shown);
  }
  EXPECT_TRUE(fs::is_symlink(linked / "zelkam.inf"));
  EXPECT_EQ(ReadFile(linked / "var" / "state"), " 4 \r\n 4 \r\n");
  EXPECT_FALSE(fs::exists(linked / "zelkam.tmp"));
  EXPECT_FALSE(fs::exists(linked / "var" / "zelkam.tmp"));
}

TEST_F(Hostile, AFifoAtADisplayNameThatNobodyReadsFailsAtOnce) {
  ASSERT_EQ(::mkfifo((dir.path() / "OUT.ANS").c_str(), 0644), 0);
  const Outcome r = Run({"Q.TXT", "OUT", "-", "NS"});
  ExpectRefused(r, "112", "OUT.ANS: is a FIFO that no program is reading");
  EXPECT_LT(r.elapsed.count(), 5.0) << "no hang";
  EXPECT_EQ(ReadFile(dir.path() / "OUT.ASC"), "\r\nowned\r\n");
}

TEST_F(Hostile, AnEmptyDirectoryAtTheTemporaryStateFileGoesAFullOneIsNamed) {
  fs::create_directories(dir.path() / "zelkam.tmp");
  EXPECT_EQ(Run({"Q.TXT", "OUT", "-", "NS"}).status, 0);
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"), " 1 \r\n 1 \r\n");
  fs::create_directories(dir.path() / "zelkam.tmp" / "kept");
  ExpectRefused(Run({"Q.TXT", "OUT", "-", "NS"}), "521",
                "zelkam.tmp: is a directory that holds files");
  EXPECT_TRUE(fs::exists(dir.path() / "zelkam.tmp" / "kept"));
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"), " 1 \r\n 1 \r\n");
}

// Unmounts what a test mounted, also when it fails.
class BindMounts {
 public:
  BindMounts() = default;
  BindMounts(const BindMounts&) = delete;
  BindMounts& operator=(const BindMounts&) = delete;
  ~BindMounts() {
    for (const auto& point : points_) ::umount2(point.c_str(), MNT_DETACH);
  }
  bool Bind(const fs::path& source, const fs::path& point) {
    if (::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    points_.push_back(point);
    return true;
  }

 private:
  std::vector<fs::path> points_;
};

// A container's -v file:file: the display files are written in place, every run; a state file
// mounted so cannot be replaced by rename, which the run says before it writes anything.
TEST_F(Hostile, BindMountedFilesAreWrittenInPlaceAndAMountedStateFileIsReported) {
  if (!root()) GTEST_SKIP() << "needs root to mount";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside);
  BindMounts mounts;
  for (const char* name : {"OUT.ASC", "OUT.ANS", "zelkam.inf"}) {
    WriteFile(outside / name, name == std::string("zelkam.inf") ? " 0 \r\n 1 \r\n" : "old\r\n");
    WriteFile(dir.path() / name, "");
    ASSERT_TRUE(mounts.Bind(outside / name, dir.path() / name)) << name;
  }
  WriteFile(dir.path() / "two", "owned\r\n!\r\nsecond\r\n!\r\nthird\r\n!\r\n");
  // The state file comes first: its directory is mounted instead, as it would be.
  const Outcome refused = Run({"two", "OUT", "-", "NS"});
  ExpectRefused(refused, "521", "zelkam.inf: is a mount point of its own");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
  EXPECT_EQ(ReadFile(outside / "zelkam.inf"), " 0 \r\n 1 \r\n");
  ::umount2((dir.path() / "zelkam.inf").c_str(), MNT_DETACH);
  fs::remove(dir.path() / "zelkam.inf");
  for (const char* asc : {"\r\nowned\r\n", "\r\n\r\nsecond\r\n"}) {
    ASSERT_EQ(Run({"two", "OUT", "-", "NS"}).status, 0);
    EXPECT_EQ(ReadFile(outside / "OUT.ASC"), asc);
    EXPECT_TRUE(TemporaryDisplayFiles(dir.path()).empty());
  }
}

}  // namespace
}  // namespace zelkam::e2e
