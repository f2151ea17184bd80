#include "linux/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/failure.h"
#include "linux/posix_name_resolution.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary directory as the current directory.
class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zelkam-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  template <typename F>
  static ErrorNumber ErrorOf(F&& operation) {
    try {
      operation();
    } catch (const Failure& f) {
      return f.error();
    }
    ADD_FAILURE() << "no failure";
    return ErrorNumber::kIllegalFunctionCall;
  }
  std::string ReadWhole(std::string_view name) {
    TextReader reader(files_.OpenForReading(name));
    std::string line;
    reader.ReadLine(line);
    return line;
  }

  PosixFiles files_;
  fs::path old_;
  fs::path dir_;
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

TEST_F(PosixFilesTest, NewFilesAreCreatedWithTheNameAsItStands) {
  fs::create_directory("sub");
  TextWriter writer(files_.OpenForWriting("SUB\\TODAY.ASC", Durability::kPlain));
  writer.WriteLine("x");
  writer.Close();
  EXPECT_EQ(Read("sub/TODAY.ASC"), "x\r\n");
  // An existing file of another letter case is replaced, not joined by a second one.
  Write("sub/today.ans", "old");
  TextWriter again(files_.OpenForWriting("SUB\\TODAY.ANS", Durability::kPlain));
  again.WriteLine("new");
  again.Close();
  EXPECT_EQ(Read("sub/today.ans"), "new\r\n");
  EXPECT_FALSE(fs::exists("sub/TODAY.ANS"));
}

TEST_F(PosixFilesTest, PlainFilesHoldExactlyWhatWasWritten) {
  const std::string longer(100000, 'o');
  struct Case {
    std::string old_bytes, written;
    bool closed;
  } cases[] = {
      {longer, "short", true},                   // the old tail goes
      {"old", std::string(70000, 'n'), true},    // longer than the old file, over a chunk
      {longer, std::string(70000, 'n'), false},  // abandoned: the chunk that went out stays
      {longer, "pending only", false},           // abandoned before any write: empty
      {"", "into an empty file", true},
  };
  for (const Case& c : cases) {
    Write("OUT.ASC", c.old_bytes);
    {
      auto file = files_.OpenForWriting("OUT.ASC", Durability::kPlain);
      file->Write(c.written);
      if (c.closed) file->Close();
    }
    const std::string expected = c.closed || c.written.size() >= 65536 ? c.written : "";
    EXPECT_EQ(Read("OUT.ASC"), expected)
        << c.written.size() << " bytes over " << c.old_bytes.size();
  }
  // A name that is no regular file (here a link to the null device) is written, not cut.
  fs::create_symlink("/dev/null", "NULL.ASC");
  auto null = files_.OpenForWriting("NULL.ASC", Durability::kPlain);
  null->Write("x");
  EXPECT_NO_THROW(null->Close());
}

TEST_F(PosixFilesTest, OpenFailuresRaiseTheirNumbers) {
  fs::create_directory("adir");
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading(""); }), ErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("missing.txt"); }), ErrorNumber::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("nodir/q.txt"); }), ErrorNumber::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForReading("adir"); }), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("", Durability::kPlain); }),
            ErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("adir", Durability::kPlain); }),
            ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting("nodir/x", Durability::kPlain); }),
            ErrorNumber::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { files_.OpenForWriting(std::string(300, 'n'), Durability::kPlain); }),
            ErrorNumber::kBadFileName);
}

TEST_F(PosixFilesTest, RenameReplacesTheTargetAndReportsItsFailures) {
  Write("a.tmp", "new");
  Write("a.inf", "old");
  files_.RenameFile("a.tmp", "a.inf");
  EXPECT_EQ(Read("a.inf"), "new");
  EXPECT_FALSE(fs::exists("a.tmp"));
  EXPECT_EQ(ErrorOf([&] { files_.RenameFile("a.tmp", "a.inf"); }), ErrorNumber::kFileNotFound);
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

TEST_F(PosixFilesTest, ExistsSeesDanglingLinksAndOtherCases) {
  fs::create_symlink("nowhere", "dangling");
  Write("Upper.Txt", "");
  EXPECT_TRUE(files_.Exists("dangling"));
  EXPECT_TRUE(files_.Exists("UPPER.TXT"));
  EXPECT_FALSE(files_.Exists("missing"));
  EXPECT_FALSE(files_.Exists(""));
}

TEST_F(PosixFilesTest, DirectoryLockLeavesNoFileBehind) {
  {
    auto lock = files_.LockCurrentDirectory();
    ASSERT_NE(lock, nullptr);
  }
  auto again = files_.LockCurrentDirectory();  // released, so it can be taken again
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace zelkam
