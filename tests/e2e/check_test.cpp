// zelkam --check through the real binary: the report, the exit statuses, and that nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the binary with --check and compares what it leaves: exit status, standard output, standard
// error and the files. gtest builds a new fixture for each test, so no test sees another's
// directory. Tests first write the collection or zelkam.inf they need, then call RunZelkam and
// examine the Outcome. The expected status is 0 when there is nothing to report, 1 for a problem
// in the collection or state file or for a missing collection, and 64 for a wrong command line.
class Check : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(Check, ACleanCollectionIsStatus0AndTheNameIsResolvedAsARunResolvesIt) {
  fs::create_directory(dir.path() / "sub");
  WriteFile(dir.path() / "sub" / "quotes.txt", "A\r\n!\r\nB\r\n!\r\n");
  WriteFile(dir.path() / "zelkam.inf", " 1 \r\n 2 \r\n");
  Options terminal;
  terminal.terminal = terminal.stdout_on_terminal = true;  // still no screen
  std::vector<std::pair<double, std::string>> screen;
  terminal.screen = &screen;
  const Outcome r = RunZelkam(dir.path(), {"--check", "SUB\\Quotes.TXT"}, terminal);
  EXPECT_EQ(r.status, 0) << r.err;
  // Terminal output arrives in pieces that may be cut anywhere, so they are joined before
  // comparing. The line ends in \r\n here because a terminal turns \n into \r\n on output.
  std::string shown;
  for (const auto& piece : screen) shown += piece.second;
  EXPECT_EQ(shown, "SUB\\Quotes.TXT: 2 quotes, ASCII; the next run shows quote 2 (line 3)\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.elapsed, 2s);  // no tone, no pause
}

TEST_F(Check, ProblemsAreStatus1AndNothingChanges) {
  const std::string collection = "A\r\n! \r\n\r\nB\r\n";
  WriteFile(dir.path() / "quotes.txt", collection);
  WriteFile(dir.path() / "zelkam.inf", " 5 \r\n 9 \r\n");
  const Outcome r = RunZelkam(dir.path(), {"quotes.txt", "--encoding=utf-8", "--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "quotes.txt: 1 quote, ASCII; the next run shows quote 1 (line 1)\n"
            "quotes.txt:2: \"!\" with blanks is text, not a separator: a separator is exactly "
            "\"!\" or empty\n"
            "quotes.txt:4: text after the last separator is never shown: end it with a \"!\" "
            "line\n"
            "zelkam.inf:1: quote 5 was shown last, past the last quote (1): the next run starts "
            "again at quote 1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"), " 5 \r\n 9 \r\n");
  EXPECT_EQ(ReadFile(dir.path() / "quotes.txt"), collection);
  // The two entries are the files written above. A leftover temporary or display file would make
  // it three, even with both contents unchanged.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(Check, AMissingCollectionIsStatus1WithTheReasonOnStandardError) {
  const Outcome r = RunZelkam(dir.path(), {"--check", "missing.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelkam: missing.txt: File not found (error 53): No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
}

// Text from outside (a name, a field of zelkam.inf, an option) is quoted with its C0 and C1
// controls and ill-formed bytes as \xNN, on standard output and standard error alike.
TEST_F(Check, NoControlByteOfTheNameOrTheStateFileReachesTheReport) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x9B2J" in one
  // piece would read the 2 as part of the escape.
  WriteFile(dir.path() /
                "a\x9B"
                "2J.txt",
            "A\r\n!\r\n");
  const Outcome found = RunZelkam(dir.path(), {"--check",
                                               "a\x9B"
                                               "2J.txt"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "a\\x9B2J.txt: 1 quote, ASCII; the next run shows quote 1 (line 1)\n");

  // C2 9B is the UTF-8 form of the control U+009B, while the name above held the lone byte 9B.
  // Both forms must be escaped.
  const Outcome missing = RunZelkam(dir.path(), {"--check", "nope\xC2\x9B.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "zelkam: nope\\xC2\\x9B.txt: File not found (error 53): No such file or directory\n");

  WriteFile(dir.path() / "zelkam.inf",
            "\xC2\x9B"
            "2Jx\r\n");
  const Outcome state = RunZelkam(dir.path(), {"--check",
                                               "a\x9B"
                                               "2J.txt"});
  EXPECT_EQ(state.status, 1);
  EXPECT_NE(state.out.find("zelkam.inf:1: unreadable: Type mismatch (error 13): line 1 is not a "
                           "whole number (\"\\xC2\\x9B2Jx\")"),
            std::string::npos)
      << state.out;

  const Outcome usage = RunZelkam(dir.path(), {"--h\x1B[31mX\x9B"});
  EXPECT_EQ(usage.status, 64);
  EXPECT_EQ(usage.err,
            "zelkam: unknown option '--h\\x1B[31mX\\x9B'\n"
            "Try 'zelkam --help' for more information.\n");
  // The reports contain the escapes as printable characters, a backslash, an x and two digits, so
  // this search finds only raw control bytes.
  for (const Outcome* r : {&found, &missing, &state, &usage}) {
    EXPECT_EQ((r->out + r->err).find_first_of("\x1B\x9B"), std::string::npos) << r->out << r->err;
  }
}

TEST_F(Check, WithoutOneQuoteFileItIsAUsageError) {
  // One name too few and one too many. Neither "a" nor "b" exists, yet the status is 64 and not 1:
  // the count is judged before a missing file is reported.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "a", "b"}}) {
    const Outcome r = RunZelkam(dir.path(), args);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zelkam: --check takes one QUOTEFILE\nTry 'zelkam --help' for more information.\n");
  }
}

}  // namespace
}  // namespace zelkam::e2e
