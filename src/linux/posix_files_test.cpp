#include "linux/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "linux/posix_files_fixture.h"
#include "linux/posix_name_resolution.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

// Where a name leads, as messages name it.
std::string ResolveName(std::string_view name) {
  return FindEntry(name, LastComponent::kNoFollow).shown;
}

class PosixFilesTest : public zelkam::PosixFilesTest {
 protected:
  std::string ReadWhole(std::string_view name) {
    TextReader reader(files_.OpenForReading(name));
    std::string line;
    reader.ReadLine(line);
    return line;
  }
};

TEST_F(PosixFilesTest, NamesMatchExistingEntriesWhateverTheirLetterCase) {
  fs::create_directories("sub/Deeper");
  Write("sub/Deeper/quotes.txt", "hello");
  EXPECT_EQ(ResolveName("SUB\\DEEPER\\QUOTES.TXT"), "sub/Deeper/quotes.txt");
  EXPECT_EQ(ReadWhole("SUB\\DEEPER\\QUOTES.TXT"), "hello");
  // A name that exists as spelled wins over a case-insensitive match.
  Write("sub/Q.TXT", "upper");
  Write("sub/q.txt", "lower");
  EXPECT_EQ(ReadWhole("SUB/Q.TXT"), "upper");
  EXPECT_EQ(ReadWhole("SUB/q.txt"), "lower");
}

TEST_F(PosixFilesTest, ResolvedNamesKeepTheirShape) {
  fs::create_directories("sub/Deeper");
  Write("q.txt", "q");
  const struct {
    std::string_view name, resolved;
  } cases[] = {
      {"q.txt", "q.txt"},                  // as given: no directory read
      {"Q.TXT", "q.txt"},                  // the last component's case
      {"SUB\\..\\Q.TXT", "sub/../q.txt"},  // ".." is taken as it stands
      {"Sub//DEEPER\\x", "sub/Deeper/x"},  // empty components go; nothing there: as given
      {"sub\\new.txt", "sub/new.txt"},     // a new file in a found directory
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveName(c.name), c.resolved) << c.name;
  // A name whose directory is missing is named as given.
  try {
    ResolveName("nope\\x.txt");
    ADD_FAILURE() << "found";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kPathNotFound);
    EXPECT_EQ(f.file(), "nope\\x.txt");
  }
}

TEST_F(PosixFilesTest, NewFilesAreCreatedWithTheNameAsItStands) {
  fs::create_directory("sub");
  TextWriter writer(files_.OpenForWriting("SUB\\TODAY.ASC", Durability::kAtomic));
  writer.WriteLine("x");
  writer.Close();
  EXPECT_EQ(Read("sub/TODAY.ASC"), "x\r\n");
  // An existing file of another letter case is replaced, not joined by a second one.
  Write("sub/today.ans", "old");
  TextWriter again(files_.OpenForWriting("SUB\\TODAY.ANS", Durability::kAtomic));
  again.WriteLine("new");
  again.Close();
  EXPECT_EQ(Read("sub/today.ans"), "new\r\n");
  EXPECT_FALSE(fs::exists("sub/TODAY.ANS"));
}

// A display file in the current directory is looked up on the directory held, as spelled and
// then in any letter case, and must find what a name with a folder finds.
TEST_F(PosixFilesTest, BareNamesFindTheirEntryInAnyLetterCase) {
  const auto write = [&](std::string_view name, const char* line) {
    TextWriter writer(files_.OpenForWriting(name, Durability::kAtomic));
    writer.WriteLine(line);
    writer.Close();
  };
  write("TODAY.ASC", "new");  // nothing there: made as spelled
  EXPECT_EQ(Read("TODAY.ASC"), "new\r\n");
  Write("today.ans", "old");
  Write("Today.ans", "other");
  write("TODAY.ANS", "again");  // the first match in byte order
  EXPECT_EQ(Read("Today.ans"), "again\r\n");
  EXPECT_EQ(Read("today.ans"), "old");
  EXPECT_FALSE(fs::exists("TODAY.ANS"));
  fs::create_symlink("Today.ans", "link.ans");
  write("LINK.ANS", "through");  // a link found in another case is followed as ever
  EXPECT_EQ(Read("Today.ans"), "through\r\n");
  EXPECT_TRUE(fs::is_symlink("link.ans"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"TODAY.ASC", "today.ans", "Today.ans", "link.ans"}));
}

// A directory too long for one read of its entries is read to its end. Where an entry comes in
// the listing depends on the file system (hash order, or the order of creation either way
// round), so entries made first, last and all along the way are looked for.
TEST_F(PosixFilesTest, TheLetterCaseIsFoundInALongDirectory) {
  const auto upper = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  fs::create_directory("board");
  Write("board/quote.asc", "old");
  const std::string padding(200, 'x');
  for (int i = 0; i < 400; ++i) Write("board/" + padding + std::to_string(i), "");
  Write("board/zz.asc", "last");
  Write("board/" + padding + "last", "");
  EXPECT_EQ(ResolveName("BOARD\\ZZ.ASC"), "board/zz.asc");
  EXPECT_EQ(ResolveName(upper("BOARD/" + padding + "LAST")), "board/" + padding + "last");
  for (int i = 0; i < 400; i += 25) {
    const std::string name = padding + std::to_string(i);
    EXPECT_EQ(ResolveName(upper("board/" + name)), "board/" + name);
  }
  fs::current_path("board");
  const auto write = [&](const std::string& name, const char* line) {
    TextWriter writer(files_.OpenForWriting(name, Durability::kAtomic));
    writer.WriteLine(line);
    writer.Close();
  };
  Write("quote.asc", "old");
  write("QUOTE.ASC", "new");
  EXPECT_EQ(Read("quote.asc"), "new\r\n");
  for (int i = 0; i < 400; i += 50) {
    const std::string name = padding + std::to_string(i);
    write(upper(name), "found");
    EXPECT_EQ(Read(name), "found\r\n") << i;
  }
  EXPECT_EQ(Entries().size(), 403u);  // nothing made in the capital letters
  fs::current_path(dir_);
}

// Any time stamp is taken as the file system keeps it: a file dated past 2262, where
// nanoseconds since 1970 no longer fit 64 bits, has a stamp, and a change of its date shows.
TEST_F(PosixFilesTest, AFileDatedFarAheadHasAStampOfItsOwn) {
  Write("q.txt", "one");
  constexpr time_t k2300 = 10'413'792'000;  // 2300-01-01, UTC
  const struct timespec times[2] = {{k2300, 5}, {k2300, 999'999'999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "q.txt", times, 0), 0);
  const auto dated = files_.OpenForReading("q.txt")->Stamp();
  ASSERT_TRUE(dated.has_value());
  EXPECT_EQ(dated->modified_seconds, k2300);
  EXPECT_EQ(dated->modified_nanoseconds, 999'999'999);
  const struct timespec later[2] = {{k2300, 5}, {k2300 + 1, 999'999'999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "q.txt", later, 0), 0);
  EXPECT_NE(files_.OpenForReading("q.txt")->Stamp(), dated);
}

// The first stamp of an open file may be the open's own; every later one sees a change.
TEST_F(PosixFilesTest, EveryStampButTheFirstIsTakenAfresh) {
  Write("q.txt", "one");
  const auto file = files_.OpenForReading("q.txt");
  const auto at_open = file->Stamp();
  ASSERT_TRUE(at_open.has_value());
  EXPECT_EQ(file->Stamp(), at_open);
  Write("q.txt", "one more");  // the same file, longer
  EXPECT_NE(file->Stamp(), at_open);
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 8u);
  const auto after_read = file->Stamp();
  Write("q.txt", "one more time");
  EXPECT_NE(file->Stamp(), after_read);
}

TEST_F(PosixFilesTest, AtomicFilesAreReplacedWholeOrNotAtAll) {
  const std::string longer(100000, 'o');
  struct Case {
    std::string old_bytes, written;
    bool closed;
  } cases[] = {
      {longer, "short", true},                   // nothing of the old tail stays
      {"old", std::string(70000, 'n'), true},    // longer than the old file, over a chunk
      {longer, std::string(70000, 'n'), false},  // abandoned after a chunk went out: old kept
      {longer, "pending only", false},           // abandoned before any write: old kept
      {"", "into an empty file", true},
  };
  for (const Case& c : cases) {
    Write("OUT.ASC", c.old_bytes);
    const auto old_inode =
        fs::status(dir_ / "OUT.ASC").type() == fs::file_type::regular ? InodeOf("OUT.ASC") : 0;
    {
      auto file = files_.OpenForWriting("OUT.ASC", Durability::kAtomic);
      file->Write(c.written);
      if (c.closed) file->Close();
    }
    SCOPED_TRACE(std::to_string(c.written.size()) + " bytes over " +
                 std::to_string(c.old_bytes.size()));
    EXPECT_EQ(Read("OUT.ASC"), c.closed ? c.written : c.old_bytes);
    EXPECT_EQ(InodeOf("OUT.ASC") != old_inode, c.closed) << "replaced, not written over";
    EXPECT_EQ(Entries(), std::set<std::string>{"OUT.ASC"}) << "no temporary file stays";
  }
}

TEST_F(PosixFilesTest, OpenFailuresRaiseTheirNumbers) {
  fs::create_directory("adir");
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading(""); }), ErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("missing.txt"); }), ErrorNumber::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("nodir/q.txt"); }), ErrorNumber::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("adir"); }), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("", Durability::kAtomic); }),
            ErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("adir", Durability::kAtomic); }),
            ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("nodir/x", Durability::kAtomic); }),
            ErrorNumber::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting(std::string(300, 'n'), Durability::kAtomic); }),
            ErrorNumber::kBadFileName);
}

TEST_F(PosixFilesTest, RenameReplacesTheTargetAndReportsItsFailures) {
  Write("a.tmp", "new");
  Write("a.inf", "old");
  files_.RenameFile("a.tmp", "a.inf");
  EXPECT_EQ(Read("a.inf"), "new");
  EXPECT_FALSE(fs::exists("a.tmp"));
  EXPECT_EQ(ErrorOf([&] { files_.RenameFile("a.tmp", "a.inf"); }), ErrorNumber::kFileNotFound);
  Write("Old.Tmp", "in another case");  // the program's own names are taken exactly
  EXPECT_EQ(ErrorOf([&] { files_.RenameFile("OLD.TMP", "a.inf"); }), ErrorNumber::kFileNotFound);
  EXPECT_EQ(Read("a.inf"), "new");
  fs::create_directories("full/x");
  EXPECT_EQ(ErrorOf([&] { files_.RenameFile("a.inf", "full"); }), ErrorNumber::kFileAlreadyExists);
  EXPECT_EQ(ErrorOf([&] { files_.RenameFile("a.inf", "nodir/a.inf"); }),
            ErrorNumber::kPathNotFound);
}

TEST_F(PosixFilesTest, DurableWriteReplacesAPlantedLinkWithoutFollowingIt) {
  Write("target", "keep me");
  fs::create_symlink("target", "zelkam.tmp");
  TextWriter writer(files_.OpenForWriting("zelkam.tmp", Durability::kDurable));
  writer.WriteLine("1");
  writer.Close();
  EXPECT_EQ(Read("target"), "keep me");
  EXPECT_FALSE(fs::is_symlink("zelkam.tmp"));
  EXPECT_EQ(Read("zelkam.tmp"), "1\r\n");
}

// The state file's name is taken as given, and a link of the run's own at it leads to its target.
TEST_F(PosixFilesTest, ExistsTakesTheNameAsGivenAndFollowsLinks) {
  fs::create_symlink("nowhere", "dangling");
  Write("Upper.Txt", "");
  fs::create_symlink("Upper.Txt", "link");
  EXPECT_FALSE(files_.Exists("dangling"));
  EXPECT_TRUE(files_.Exists("Upper.Txt"));
  EXPECT_TRUE(files_.Exists("link"));
  EXPECT_FALSE(files_.Exists("UPPER.TXT"));
  EXPECT_FALSE(files_.Exists("missing"));
  EXPECT_FALSE(files_.Exists(""));
}

// One state file's whole round under its lock, as a run makes it: read, temporary, rename, with
// `before_rename` between the last two. Returns what the read found.
template <typename BeforeRename>
std::string AdvanceState(PosixFiles& files, const std::string& name, const std::string& dir,
                         BeforeRename before_rename) {
  auto lock = files.LockDirectoryOf(name);
  std::string found;
  try {
    TextReader reader(files.OpenReplaceableForReading(name));
    found = std::to_string(reader.ReadInteger());
  } catch (const Failure& failure) {
    found = "error " + std::to_string(ToInt(failure.error()));
  }
  TextWriter writer(files.OpenForWriting(dir + "zelkam.tmp", Durability::kDurable));
  writer.WriteLine("7");
  writer.Close();
  before_rename();
  files.RenameFile(dir + "zelkam.tmp", name);
  return found;
}

// The state file is read and replaced at one entry: its name as given, never another letter
// case's file beside it, and through a link of the run's own to the link's target, whose
// directory holds the temporary.
TEST_F(PosixFilesTest, TheStateFileIsReadAndReplacedAtOneEntry) {
  Write("STATE.INF", "2\r\n3\r\n");
  EXPECT_EQ(AdvanceState(files_, "state.inf", "", [] {}), "error 53");
  EXPECT_EQ(Read("STATE.INF"), "2\r\n3\r\n");
  EXPECT_EQ(Read("state.inf"), "7\r\n");

  fs::create_directory("var");
  Write("var/state", "4\r\n9\r\n");
  fs::create_symlink("var/state", "zelkam.inf");
  const auto temporary_beside_the_target = [this] {
    EXPECT_EQ(Entries("var"), (std::set<std::string>{"state", "zelkam.tmp"}));
    EXPECT_FALSE(fs::exists("zelkam.tmp"));
  };
  EXPECT_EQ(AdvanceState(files_, "zelkam.inf", "", temporary_beside_the_target), "4");
  EXPECT_TRUE(fs::is_symlink("zelkam.inf"));
  EXPECT_EQ(Read("var/state"), "7\r\n");
  EXPECT_EQ(Entries("var"), (std::set<std::string>{"state"}));
  EXPECT_EQ(Entries(), (std::set<std::string>{"STATE.INF", "state.inf", "var", "zelkam.inf"}));
}

// A state file with other hard links may be another user's name for a file the run may read:
// refused before anything of it is read.
TEST_F(PosixFilesTest, AHardLinkedStateFileIsRefusedUnread) {
  Write("secret", "x:secret\r\n");
  fs::create_hard_link("secret", "zelkam.inf");
  auto lock = files_.LockDirectoryOf("zelkam.inf");
  try {
    files_.OpenReplaceableForReading("zelkam.inf");
    ADD_FAILURE() << "opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error(), ErrorNumber::kPathFileAccessError);
    EXPECT_NE(failure.reason().find("other hard links"), std::string::npos) << failure.reason();
    EXPECT_EQ(failure.reason().find("secret"), std::string::npos) << failure.reason();
  }
}

// The rename under the lock forces the directory through the lock's descriptor; the lock goes
// all the same when its holder drops it, and a rename after it opens the directory itself.
TEST_F(PosixFilesTest, RenamesUnderTheLockAndAfterItAreForcedAndTheLockGoes) {
  const auto free_to_lock = [] {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
  };
  {
    auto lock = files_.LockDirectoryOf("zelkam.inf");
    EXPECT_FALSE(free_to_lock());
    Write("a.tmp", "one");
    files_.RenameFile("a.tmp", "a.inf");
    EXPECT_FALSE(free_to_lock());
  }
  EXPECT_TRUE(free_to_lock());
  Write("b.tmp", "two");
  files_.RenameFile("b.tmp", "b.inf");
  EXPECT_EQ(Read("a.inf") + Read("b.inf"), "onetwo");
}

TEST_F(PosixFilesTest, DirectoryLockLeavesNoFileBehind) {
  {
    auto lock = files_.LockDirectoryOf("zelkam.inf");
    ASSERT_NE(lock, nullptr);
  }
  auto again = files_.LockDirectoryOf("zelkam.inf");  // released, so it can be taken again
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace zelkam
