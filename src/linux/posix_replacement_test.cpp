// The display files' atomic replacement on a real file system: links, owners, kinds of entry,
// leftovers of killed runs, and the cases that are written in place instead.
#include "linux/posix_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linux/posix_descriptor.h"
#include "linux/posix_files_fixture.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr const char* kLeftover = ".zelkam-0123456789abcdef.tmp";

class ReplacementTest : public PosixFilesTest {
 protected:
  void Replace(const std::string& name, const std::string& bytes) {
    auto file = files_.OpenForWriting(name, Durability::kAtomic);
    file->Write(bytes);
    file->Close();
  }
  // Runs `write` in a child process with the user and group given up for nobody's; returns
  // its exit status (0 when it wrote without a failure).
  template <typename F>
  static int AsNobody(F&& write) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
      try {
        write();
      } catch (const Failure& f) {
        ::_exit(10 + static_cast<int>(f.error()) % 100);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  static bool root() { return ::geteuid() == 0; }

  static struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
  }
};

TEST_F(ReplacementTest, ALinkIsFollowedAndItsTargetReplacedInItsOwnDirectory) {
  fs::create_directories("art");
  fs::create_directories("board");
  const std::string absolute = (dir_ / "art" / "abs.asc").string();
  const struct {
    const char* link;
    std::string target;   // as the link holds it
    const char* written;  // the file that takes the bytes, from the test's directory
  } cases[] = {
      {"board/REL.ASC", "../art/rel.asc", "art/rel.asc"},
      {"board/ABS.ASC", absolute, "art/abs.asc"},
      {"board/CHAIN.ASC", "REL.ASC", "art/rel.asc"},       // a link to a link
      {"board/NEW.ASC", "../art/new.asc", "art/new.asc"},  // dangling: the target is made
  };
  Write("art/rel.asc", "old relative");
  Write("art/abs.asc", "old absolute");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::create_symlink(c.target, c.link);
    const ino_t before = InodeOf(c.written);
    Replace(c.link, std::string("new ") + c.link);
    EXPECT_TRUE(fs::is_symlink(c.link)) << "the link stays a link";
    EXPECT_EQ(Read(c.written), std::string("new ") + c.link);
    EXPECT_NE(InodeOf(c.written), before);
  }
  EXPECT_EQ(Entries("art"), (std::set<std::string>{"abs.asc", "new.asc", "rel.asc"}));
  EXPECT_EQ(Entries("board").size(), 4u) << "nothing but the links";
}

TEST_F(ReplacementTest, DevicesAndFifosAreWrittenAsTheyStandAndNothingIsMadeBesideThem) {
  fs::create_symlink("/dev/null", "NULL.ASC");
  Replace("NULL.ASC", "into the null device");
  EXPECT_TRUE(fs::is_symlink("NULL.ASC"));
  for (const auto& name : Entries("/dev")) EXPECT_FALSE(IsTemporaryDisplayName(name)) << name;
  ASSERT_EQ(::mkfifo("PIPE.ANS", 0600), 0);
  const int reader = ::open("PIPE.ANS", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Descriptor pipe_end(reader);
  Replace("PIPE.ANS", "through the pipe");
  char buffer[64];
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(::read(reader, buffer, sizeof buffer))),
            "through the pipe");
  EXPECT_EQ(Entries(), (std::set<std::string>{"NULL.ASC", "PIPE.ANS"}));
}

TEST_F(ReplacementTest, AFileWithOtherHardLinksIsWrittenInPlace) {
  Write("OUT.ASC", std::string(5000, 'o'));
  fs::create_hard_link("OUT.ASC", "COPY.ASC");
  const ino_t before = InodeOf("OUT.ASC");
  Replace("OUT.ASC", "short");
  EXPECT_EQ(InodeOf("OUT.ASC"), before);
  EXPECT_EQ(Read("COPY.ASC"), "short") << "both names see the new quote, cut at its end";
}

TEST_F(ReplacementTest, WhatCannotBeWrittenRaises75AndChangesNothing) {
  fs::create_directories("OUT.ASC");
  fs::create_directories("dir");
  fs::create_symlink("dir", "LINKDIR.ASC");
  for (const char* name : {"OUT.ASC", "LINKDIR.ASC"}) {
    EXPECT_EQ(ErrorOf([&] { Replace(name, "x"); }), ErrorNumber::kPathFileAccessError) << name;
  }
  fs::create_symlink("LOOP.ASC", "LOOP.ASC");
  EXPECT_EQ(ErrorOf([&] { Replace("LOOP.ASC", "x"); }), ErrorNumber::kBadFileName);
  EXPECT_EQ(ErrorOf([&] { Replace("nodir/OUT.ASC", "x"); }), ErrorNumber::kPathNotFound);
  EXPECT_EQ(Entries(), (std::set<std::string>{"LINKDIR.ASC", "LOOP.ASC", "OUT.ASC", "dir"}));
}

TEST_F(ReplacementTest, ALinkOfAnotherUserIsRefusedUnlessItsTargetIsTheirs) {
  if (!root()) GTEST_SKIP() << "needs root to give a link away";
  Write("mine.asc", "mine");
  Write("theirs.asc", "theirs");
  ASSERT_EQ(::chown("theirs.asc", kNobody, kNogroup), 0);
  fs::create_symlink("mine.asc", "PLANTED.ASC");
  fs::create_symlink("theirs.asc", "THEIRS.ASC");
  ASSERT_EQ(::lchown("PLANTED.ASC", kNobody, kNogroup), 0);
  ASSERT_EQ(::lchown("THEIRS.ASC", kNobody, kNogroup), 0);
  EXPECT_EQ(ErrorOf([&] { Replace("PLANTED.ASC", "overwritten"); }),
            ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(Read("mine.asc"), "mine");
  Replace("THEIRS.ASC", "new");  // the target's owner made the link
  EXPECT_EQ(Read("theirs.asc"), "new");
}

// Root's own links (a system's /dev/stdin, a board folder set up by root) lead every user's run,
// as the kernel's protected_symlinks rule lets them; another user's link to root's folder leads
// no one's.
TEST_F(ReplacementTest, ALinkOfRootLeadsEveryUsersRun) {
  if (!root()) GTEST_SKIP() << "needs root to run as another user";
  ASSERT_EQ(::chmod(".", 0755), 0);
  fs::create_directories("real");
  ASSERT_EQ(::chmod("real", 0777), 0);
  fs::create_symlink("real", "d");  // root's
  EXPECT_EQ(AsNobody([&] { Replace("d/OUT.ASC", "through root's link"); }), 0);
  EXPECT_EQ(Read("real/OUT.ASC"), "through root's link");
  fs::create_directories("theirs");
  ASSERT_EQ(::chown("theirs", kNobody, kNogroup), 0);
  fs::create_symlink("../real", "theirs/d");
  ASSERT_EQ(::lchown("theirs/d", kNobody, kNogroup), 0);
  EXPECT_EQ(ErrorOf([&] { Replace("theirs/d/OUT.ASC", "steered"); }),
            ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(Read("real/OUT.ASC"), "through root's link");
}

TEST_F(ReplacementTest, ARefusedLinkSaysWhyAndLeavesEveryFileAsItWas) {
  if (!root()) GTEST_SKIP() << "needs root to give a link away";
  // Another user's folder, and a folder link of theirs that leads to root's own folder.
  fs::create_directories("theirs/real");
  fs::create_directories("victim");
  Write("theirs/real/passwd", "theirs");
  Write("victim/passwd", "secret");
  fs::create_symlink("../victim", "theirs/d");
  for (const char* name : {"theirs", "theirs/real", "theirs/real/passwd", "theirs/d"}) {
    ASSERT_EQ(::lchown(name, kNobody, kNogroup), 0) << name;
  }
  const struct {
    const char* link;
    const char* target;
  } cases[] = {
      {"PLANTED.ASC", "victim/passwd"},  // straight to root's file
      {"VIA.ASC", "theirs/d/passwd"},    // to root's file through their folder link
      {"NEW.ASC", "theirs/d/planted"},   // a new file in root's folder
      {"NOWHERE.ASC", "nodir/x"},        // a chain that ends nowhere shows no owner to trust
      {"CHAIN.ASC", "PLANTED.ASC"},      // root's link to their planted one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::create_symlink(c.target, c.link);
    if (std::string(c.link) != "CHAIN.ASC") {
      ASSERT_EQ(::lchown(c.link, kNobody, kNogroup), 0);
    }
    try {
      Replace(c.link, "overwritten");
      ADD_FAILURE() << "followed";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error(), ErrorNumber::kPathFileAccessError);
      EXPECT_EQ(f.reason().rfind("a symbolic link of nobody (uid 65534) ", 0), 0u) << f.reason();
      EXPECT_NE(f.advice().find("chown -h"), std::string::npos) << f.advice();
    }
  }
  EXPECT_EQ(Read("victim/passwd"), "secret");
  EXPECT_EQ(Entries("victim"), std::set<std::string>{"passwd"});
  EXPECT_EQ(Read("theirs/real/passwd"), "theirs");
}

// The race of a folder link swapped between the judging of a link and the writing: whatever
// the names lead to after the target was found, the file written is the one that was judged.
TEST_F(ReplacementTest, WhatIsWrittenIsWhatWasFoundThoughTheLinksOnTheWayChangeMeanwhile) {
  fs::create_directories("art/real");
  fs::create_directories("elsewhere");
  Write("art/real/today.asc", "old");
  Write("elsewhere/today.asc", "not this one");
  fs::create_symlink("real", "art/d");
  fs::create_directories("board");
  fs::create_symlink("../art/d/today.asc", "board/TODAY.ASC");  // a folder link in the link
  fs::create_symlink("art/d", "ART");                           // a folder link in the name
  const auto repoint = [](const char* to) {
    fs::create_symlink(to, "art/d.new");
    fs::rename("art/d.new", "art/d");
  };
  const bool owned_by_them = root();  // as root, the other user's folder and links
  if (owned_by_them) {
    for (const char* name : {"art", "art/real", "art/real/today.asc", "art/d", "board/TODAY.ASC"}) {
      ASSERT_EQ(::lchown(name, kNobody, kNogroup), 0) << name;
    }
  }
  const std::string elsewhere = (dir_ / "elsewhere").string();
  for (const char* name : {"board/TODAY.ASC", "ART/today.asc"}) {
    SCOPED_TRACE(name);
    repoint("real");
    ReplacementTarget target = FindEntry(name, LastComponent::kFollow);
    repoint(elsewhere.c_str());
    auto file = OpenForReplacement(std::move(target));
    file->Write(std::string("new ") + name);
    file->Close();
    EXPECT_EQ(Read("art/real/today.asc"), std::string("new ") + name);
    EXPECT_EQ(Read("elsewhere/today.asc"), "not this one");
    EXPECT_EQ(Entries("elsewhere"), std::set<std::string>{"today.asc"});
    if (owned_by_them) {
      EXPECT_EQ(StatOf("art/real/today.asc").st_uid, kNobody) << "the owner kept";
    }
  }
}

TEST_F(ReplacementTest, AFileWrittenInPlaceIsNotWrittenWhenAnotherTookItsPlaceMeanwhile) {
  Write("OUT.ASC", "old");
  fs::create_hard_link("OUT.ASC", "COPY.ASC");  // written in place
  Write("other", "other");
  fs::create_hard_link("other", "other.copy");
  ReplacementTarget target = FindEntry("OUT.ASC", LastComponent::kFollow);
  fs::rename("other", "OUT.ASC");
  EXPECT_EQ(ErrorOf([&] { OpenForReplacement(std::move(target)); }),
            ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(Read("OUT.ASC"), "other");
  EXPECT_EQ(Read("COPY.ASC"), "old");
}

TEST_F(ReplacementTest, OwnerGroupAndModeAreKept) {
  Write("OUT.ASC", "old");
  ASSERT_EQ(::chmod("OUT.ASC", 0640), 0);
  const uid_t owner = root() ? kNobody : ::geteuid();
  const gid_t group = root() ? 0 : ::getegid();
  ASSERT_EQ(::chown("OUT.ASC", owner, group), 0);
  const ino_t before = InodeOf("OUT.ASC");
  Replace("OUT.ASC", "new");
  const struct stat st = StatOf("OUT.ASC");
  EXPECT_NE(st.st_ino, before) << "replaced";
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(Read("OUT.ASC"), "new");
}

TEST_F(ReplacementTest, WhereTheRunCannotMakeANewFileTheWritableFileIsWrittenInPlace) {
  if (!root()) GTEST_SKIP() << "needs root to run as another user";
  // A directory only root may add to, holding a file nobody's group may write, as boards do;
  // and a file of root's that nobody may write, in a directory nobody may add to.
  ASSERT_EQ(::chmod(".", 0755), 0);
  fs::create_directories("closed");
  fs::create_directories("open");
  ASSERT_EQ(::chmod("open", 0777), 0);
  for (const char* name : {"closed/OUT.ASC", "open/OUT.ASC"}) {
    Write(name, std::string(300, 'o'));
    ASSERT_EQ(::chown(name, 0, kNogroup), 0);
    ASSERT_EQ(::chmod(name, 0664), 0);
  }
  const ino_t closed = InodeOf("closed/OUT.ASC");
  const ino_t open = InodeOf("open/OUT.ASC");
  EXPECT_EQ(AsNobody([&] { Replace("closed/OUT.ASC", "in place"); }), 0);
  EXPECT_EQ(AsNobody([&] { Replace("open/OUT.ASC", "owner kept"); }), 0);
  EXPECT_EQ(Read("closed/OUT.ASC"), "in place");
  EXPECT_EQ(Read("open/OUT.ASC"), "owner kept");
  EXPECT_EQ(InodeOf("closed/OUT.ASC"), closed);
  EXPECT_EQ(InodeOf("open/OUT.ASC"), open);
  EXPECT_EQ(StatOf("open/OUT.ASC").st_uid, 0u);
  EXPECT_EQ(Entries("open"), std::set<std::string>{"OUT.ASC"});
  // A file the user may not write stays refused, though the directory would take a new one.
  ASSERT_EQ(::chmod("open/OUT.ASC", 0644), 0);
  EXPECT_EQ(AsNobody([&] { Replace("open/OUT.ASC", "refused"); }),
            10 + static_cast<int>(ErrorNumber::kPathFileAccessError));
  EXPECT_EQ(Read("open/OUT.ASC"), "owner kept");
}

// Unmounts what a test mounted, also when it fails.
class Mounts {
 public:
  Mounts() = default;
  Mounts(const Mounts&) = delete;
  Mounts& operator=(const Mounts&) = delete;
  ~Mounts() {
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }
  bool Mount(const char* source, const std::string& point, const char* type, unsigned long flags) {
    if (::mount(source, point.c_str(), type, flags, nullptr) != 0) return false;
    if ((flags & MS_REMOUNT) == 0) points_.push_back(point);
    return true;
  }

 private:
  std::vector<std::string> points_;
};

TEST_F(ReplacementTest, AFileMountedWritableInAReadOnlyDirectoryIsWrittenInPlace) {
  if (!root()) GTEST_SKIP() << "needs root to mount";
  // As a service whose file system is read-only but for the display file itself.
  fs::create_directories("ro");
  Write("source.asc", "old");
  Mounts mounts;
  ASSERT_TRUE(mounts.Mount("tmpfs", "ro", "tmpfs", 0));
  Write("ro/OUT.ASC", "");
  ASSERT_TRUE(mounts.Mount("tmpfs", "ro", "tmpfs", MS_REMOUNT | MS_RDONLY));
  ASSERT_TRUE(mounts.Mount("source.asc", "ro/OUT.ASC", nullptr, MS_BIND));
  Replace("ro/OUT.ASC", "new");
  EXPECT_EQ(Read("source.asc"), "new");
}

// A killed writer leaves the marker of the directory's writers behind, held by no one: the next
// writer sweeps. Without such a marker no writer reads the directory. A marker still held by a
// live writer is left to it, and swept for once it is gone.
TEST_F(ReplacementTest, LeftoversOfKilledRunsGoButNotTheFilesOfLiveOnes) {
  constexpr const char* kMarker = ".zelkam-writing";
  const std::string live = ".zelkam-fedcba9876543210.tmp";
  Write(live, "live run");
  const int held = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  const Descriptor holder(held);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Write(".zelkam-notours.tmp", "a user's file");
  const std::set<std::string> kept{".zelkam-notours.tmp", live, "OUT.ASC"};

  Write(kLeftover, "not from a killed run: no marker");
  Replace("OUT.ASC", "new");
  EXPECT_EQ(Entries().count(kLeftover), 1u) << "no run reads the directory without a cause";

  Write(kMarker, "w");  // left by a killed run
  Replace("OUT.ASC", "new");
  EXPECT_EQ(Entries(), kept);

  Write(kLeftover, "killed run");
  Write(kMarker, "ww");
  const int writer = ::open(kMarker, O_RDONLY);  // a live writer of its own
  ASSERT_GE(writer, 0);
  Descriptor other(writer);
  ASSERT_EQ(::flock(writer, LOCK_SH), 0);
  Replace("OUT.ASC", "new");
  EXPECT_EQ(Entries().count(kLeftover), 1u) << "the live writer's marker stays";
  EXPECT_EQ(Entries().count(kMarker), 1u);
  other.Reset();  // the live writer is killed
  Replace("OUT.ASC", "new");
  EXPECT_EQ(Entries(), kept);
}

TEST(TemporaryDisplayName, IsHiddenAndOfOneShapeOnly) {
  EXPECT_TRUE(IsTemporaryDisplayName(kLeftover));
  for (const char* name :
       {".zelkam-0123456789abcde.tmp", ".zelkam-0123456789abcdeF.tmp",
        ".zelkam-0123456789abcdef.tm", "zelkam-0123456789abcdef.tmp", "zelkam.tmp", "OUT.ASC"}) {
    EXPECT_FALSE(IsTemporaryDisplayName(name)) << name;
  }
}

}  // namespace
}  // namespace zelkam
