// Fortune databases as Debian's fortunes package installs them, and collections that share a
// directory with a state file each, through the real binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kFortunes = "/usr/share/games/fortunes";

// The fortunes of a database as strfile split it: its .dat file holds the offset of each one
// (after a header of six 32-bit words, big-endian), and fortune(6) shows each from its offset up
// to the next line that is exactly "%".
std::vector<std::string> StrfileFortunes(const fs::path& database) {
  const std::string bytes = ReadFile(database);
  const std::string dat = ReadFile(database.string() + ".dat");
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(dat[at + i]);
    return value;
  };
  constexpr std::size_t kHeader = 24;
  const std::uint32_t count = word(4);
  std::vector<std::string> fortunes;
  for (std::uint32_t k = 0; k < count; ++k) {
    std::size_t at = word(kHeader + 4 * k);
    std::string fortune;
    while (at < bytes.size()) {
      const std::size_t end = bytes.find('\n', at);
      const std::string line = bytes.substr(at, end == std::string::npos ? end : end - at);
      if (line == "%") break;
      fortune += line + "\n";
      at = end == std::string::npos ? bytes.size() : end + 1;
    }
    fortunes.push_back(fortune);
  }
  return fortunes;
}

// What the display file holds for a fortune: the empty line a separator leaves, then a CR LF in
// front of each line, then the final CR LF.
std::string DisplayedAs(const std::string& fortune) {
  std::string shown = "\r\n";
  for (std::size_t at = 0; at < fortune.size();) {
    const std::size_t end = fortune.find('\n', at);
    shown += "\r\n" + fortune.substr(at, end - at);
    at = end + 1;
  }
  return shown + "\r\n";
}

TEST(FortuneDatabases, RotateThroughEveryFortuneAsStrfileSplitsThemAndWrap) {
  for (const char* name : {"tao", "songs-poems", "literature"}) {
    const fs::path database = kFortunes / name;
    if (!fs::exists(database) || !fs::exists(database.string() + ".dat")) {
      GTEST_SKIP() << database << " is not installed (apt-get install fortunes)";
    }
    SCOPED_TRACE(name);
    const std::vector<std::string> fortunes = StrfileFortunes(database);
    ASSERT_GT(fortunes.size(), 1u);
    TempDir dir;
    // The next run after the last fortune shows the first again.
    for (std::size_t run = 0; run <= fortunes.size(); ++run) {
      const Outcome r =
          RunZelkam(dir.path(), {"--format", "fortune", "--state=" + std::string(name),
                                 database.string(), "OUT", "-", "NS"});
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_EQ(ReadFile(dir.path() / "OUT.ASC"), DisplayedAs(fortunes[run % fortunes.size()]))
          << "run " << run + 1;
    }
    EXPECT_EQ(ReadFile(dir.path() / name), " 1 \r\n " + std::to_string(fortunes.size()) + " \r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
  }
}

TEST(StateFiles, CollectionsInOneDirectoryKeepARotationEach) {
  TempDir dir;
  WriteFile(dir.path() / "a.txt", "A1\r\n!\r\nA2\r\n!\r\nA3\r\n!\r\nA4\r\n!\r\n");
  WriteFile(dir.path() / "b.txt", "B1\r\n!\r\nB2\r\n!\r\n");
  std::string shown;
  for (const char* c : {"a", "a", "a", "b", "a"}) {
    const Outcome r = RunZelkam(dir.path(), {std::string(c) + ".txt", "OUT", "--state",
                                             std::string(c) + ".inf", "-", "NS"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string asc = ReadFile(dir.path() / "OUT.ASC");
    shown += asc.substr(asc.size() - 4, 2) + " ";
  }
  EXPECT_EQ(shown, "A1 A2 A3 B1 A4 ");
  EXPECT_EQ(ReadFile(dir.path() / "a.inf"), " 4 \r\n 4 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
}

TEST(StateFiles, ElsewhereAndInAnyLetterCaseOfItsDirectory) {
  TempDir dir;
  fs::create_directory(dir.path() / "State");
  WriteFile(dir.path() / "q.txt", "Q1\r\n!\r\nQ2\r\n!\r\n");
  for (int run = 0; run < 3; ++run) {
    const Outcome r = RunZelkam(dir.path(), {"--state=state/Q.Inf", "q.txt", "OUT", "-", "NS"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(ReadFile(dir.path() / "State" / "Q.Inf"), " 1 \r\n 2 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "State" / "zelkam.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
}

TEST(StateFiles, OneThatIsTheCollectionOrADisplayFileIsAUsageErrorOfRunsAndChecks) {
  TempDir dir;
  const std::string quotes = "Q1\r\n!\r\n";
  WriteFile(dir.path() / "q.txt", quotes);
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--state=Q.TXT", "q.txt", "OUT", "-", "NS"},
       "zelkam: the state file 'Q.TXT' is the collection; give it a name of its own with "
       "--state\n"},
      {{"--state", "./out.asc", "q.txt", "OUT", "-", "NS"},
       "zelkam: the state file './out.asc' is the display file 'OUT.ASC'; give it a name of its "
       "own with --state\n"},
      {{"--state=q.ans", "q.txt", "-", "NS"},
       "zelkam: the state file 'q.ans' is the display file 'Q.ANS'; give it a name of its own "
       "with --state\n"},
      // The check reads the state file a run would write: the collection is none.
      {{"--check", "--state=Q.TXT", "q.txt"},
       "zelkam: the state file 'Q.TXT' is the collection; give it a name of its own with "
       "--state\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = RunZelkam(dir.path(), c.args);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(Unbroken(r.err), c.error + "Try 'zelkam --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadFile(dir.path() / "q.txt"), quotes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(OptionValues, TakenJoinedOrAsTheNextArgument) {
  TempDir dir;
  WriteFile(dir.path() / "q.txt", "Caf\xC3\xA9\n%\nTh\xC3\xA9\n");
  const Outcome joined =
      RunZelkam(dir.path(), {"--encoding=cp437", "--format=fortune", "q.txt", "OUT", "-", "NS"});
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(ReadFile(dir.path() / "OUT.ASC"), "\r\n\r\nCaf\x82\r\n");
  const Outcome next = RunZelkam(
      dir.path(), {"--encoding", "cp437", "--format", "fortune", "q.txt", "OUT", "-", "NS"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(ReadFile(dir.path() / "OUT.ASC"), "\r\n\r\nTh\x82\r\n");
  const Outcome missing = RunZelkam(dir.path(), {"q.txt", "OUT", "--format"});
  EXPECT_EQ(missing.status, 64);
  EXPECT_EQ(missing.err,
            "zelkam: option '--format' needs a value\nTry 'zelkam --help' for more information.\n");
}

// --check is a switch and QUOTEFILE its operand, or --check=QUOTEFILE; it reads the state file
// that --state names.
TEST(OptionValues, CheckTakesItsFileEitherWayAndTheStateFileNamed) {
  TempDir dir;
  WriteFile(dir.path() / "q.txt", "Q1\r\n!\r\nQ2\r\n!\r\n");
  WriteFile(dir.path() / "mine.inf", "x\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--state", "mine.inf", "q.txt"},
        std::vector<std::string>{"--state=mine.inf", "--check=q.txt"}}) {
    const Outcome r = RunZelkam(dir.path(), args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.starts_with("mine.inf:1: error: unusable: ")) << r.out;
  }
  EXPECT_EQ(RunZelkam(dir.path(), {"--check", "q.txt"}).status, 0);
}

}  // namespace
}  // namespace zelkam::e2e
