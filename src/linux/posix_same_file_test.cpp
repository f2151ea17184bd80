#include "linux/posix_same_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "linux/posix_files_fixture.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

class SameFileTest : public PosixFilesTest {};

TEST_F(SameFileTest, NamesLeadToOneFileByWhatTheyFindOrWouldMake) {
  fs::create_directory("sub");
  Write("q.txt", "x");
  Write("sub/a.inf", "1");
  fs::create_symlink("q.txt", "link");
  fs::create_hard_link("q.txt", "hard");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"q.txt", "Q.TXT", true},  // the upper-cased name finds the file in any letter case
      {"q.txt", "./q.txt", true},
      {"q.txt", "sub/../q.txt", true},
      {"q.txt", "sub\\..\\q.txt", true},
      {"link", "Q.TXT", true},  // what a link leads to
      {"hard", "q.txt", true},
      {"sub/a.inf", "SUB\\A.INF", true},
      {"q.txt", "sub/a.inf", false},
      {"TODAY.ASC", "today.asc", true},  // neither there yet: the second run would match them
      {"TODAY.ASC", "./TODAY.ASC", true},
      {"sub/TODAY.ASC", "TODAY.ASC", false},
      {"TODAY.ASC", "TODAY.ANS", false},
      {"q.txt", "q.tx", false},    // one there, the other not
      {"none/x", "none/x", true},  // no directory to look at: as spelled
      {"none/x", "none/y", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesSameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(NamesSameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

// A state file elsewhere is locked in its own directory: runs with state files side by side
// take turns there, and the current directory stays free.
TEST_F(SameFileTest, TheLockSitsOnTheDirectoryOfTheName) {
  fs::create_directory("sub");
  const auto free_to_lock = [](const char* directory) {
    const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
  };
  {
    auto lock = files_.LockDirectoryOf("SUB/a.inf");  // found in any letter case, as names are
    EXPECT_FALSE(free_to_lock("sub"));
    EXPECT_TRUE(free_to_lock("."));
    Write("sub/zelkam.tmp", "1");
    files_.RenameFile("sub/zelkam.tmp", "sub/a.inf");
    EXPECT_EQ(Read("sub/a.inf"), "1");
  }
  EXPECT_TRUE(free_to_lock("sub"));
  EXPECT_EQ(ErrorOf([&] { files_.LockDirectoryOf("none/a.inf"); }), ErrorNumber::kPathNotFound);
}

}  // namespace
}  // namespace zelkam
