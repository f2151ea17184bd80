// zelkam --check through the real binary: the report, the exit statuses, and that nothing changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture object for each test, so no test sees the files or the state of
// another.
class Check : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(Check, ACleanCollectionIsStatus0AndTheNameIsResolvedAsARunResolvesIt) {
  fs::create_directory(dir.path() / "sub");
  // On disk the name is sub/quotes.txt; the argument differs in case and uses a backslash, yet
  // must find it, and the report repeats the argument as typed.
  WriteFile(dir.path() / "sub" / "quotes.txt", "A\r\n!\r\nB\r\n!\r\n");
  WriteFile(dir.path() / "zelkam.inf", " 1 \r\n 2 \r\n");
  Options terminal;
  terminal.terminal = terminal.stdout_on_terminal = true;  // still no screen
  std::vector<std::pair<double, std::string>> screen;
  terminal.screen = &screen;
  const Outcome r = RunZelkam(dir.path(), {"--check", "SUB\\Quotes.TXT"}, terminal);
  EXPECT_EQ(r.status, 0) << r.err;
  // The screen arrives in pieces, which are joined before the comparison. The expected text ends
  // in CR LF, as a terminal puts a CR before the LF on output.
  std::string shown;
  for (const auto& piece : screen) shown += piece.second;
  EXPECT_EQ(shown, "SUB\\Quotes.TXT: 2 quotes, ASCII; the next run shows quote 2 (line 3)\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.elapsed, 2s);  // no tone, no pause
}

TEST_F(Check, ErrorsAreStatus1AndNothingChanges) {
  const std::string collection = "A\r\n! \r\n\r\nB\r\n";
  WriteFile(dir.path() / "quotes.txt", collection);
  WriteFile(dir.path() / "zelkam.inf", " 5 \r\n 9 \r\n");
  // The options stand after the file name here, so their place must not matter.
  const Outcome r = RunZelkam(dir.path(), {"quotes.txt", "--encoding=utf-8", "--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "quotes.txt:2: error: \"!\" with blanks is text, not a separator: a separator is "
            "exactly \"!\" or empty\n"
            "quotes.txt:4: error: text after the last separator is never shown: a quote ends at a "
            "\"!\" or empty line\n"
            "zelkam.inf:1: warning: quote 5 was shown last, past the last quote (1): the next run "
            "starts again at quote 1\n"
            "quotes.txt: 1 quote, ASCII; the next run shows quote 1 (line 1); 2 errors, 1 "
            "warning\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"), " 5 \r\n 9 \r\n");
  EXPECT_EQ(ReadFile(dir.path() / "quotes.txt"), collection);
  // Still the two files written above: the check has left no new or temporary file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A line of 100 columns is wrapped by a board's 80-column screen: a warning, which leaves the
// status 0.
TEST_F(Check, AWideLineIsAWarningAtItsLine) {
  // The wide line is the second of the file, and 100 columns fill one row of 80 and 20 columns of
  // the next.
  WriteFile(dir.path() / "Q.TXT", "A\r\n" + std::string(100, 'w') + "\r\n!\r\n");
  const Outcome r = RunZelkam(dir.path(), {"--check", "Q.TXT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Q.TXT:2: warning: line of 100 columns, wider than 79: an 80-column screen shows it "
            "on 2 rows\n"
            "Q.TXT: 1 quote, ASCII; the next run shows quote 1 (line 1); 0 errors, 1 warning\n");
}

TEST_F(Check, AMissingCollectionIsStatus2WithTheReasonOnStandardError) {
  const Outcome r = RunZelkam(dir.path(), {"--check", "missing.txt"});
  // Status 2 tells a collection that cannot be read from one that was read and has errors, which
  // gives 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelkam: missing.txt: File not found (error 53): No such file or directory\n");
  // A failed check must not create the state file either.
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
}

// Debian's fortune databases (fortune-mod, fortunes): read in the program's own format, one is
// told to be a fortune database and pointed to --format=fortune, never to a script; read with
// --format=fortune, it has no error, and as many quotes as strfile counts.
TEST_F(Check, AFortuneDatabaseIsToldSoAndPassesWithItsFormat) {
  const fs::path database = "/usr/share/games/fortunes/fortunes";
  if (!fs::exists(database) || !fs::exists(database.string() + ".dat")) {
    GTEST_SKIP() << "needs Debian's fortunes package (apt-get install fortune-mod fortunes)";
  }
  fs::copy_file(database, dir.path() / "fortunes");
  const Outcome native = RunZelkam(dir.path(), {"--check", "fortunes"});
  EXPECT_EQ(native.status, 1);
  EXPECT_NE(native.out.find(": error: \"%\" line, as a fortune database ends its fortunes ("),
            std::string::npos)
      << native.out;
  EXPECT_NE(native.out.find("--format=fortune"), std::string::npos);
  // The blank in "tr " keeps longer words that merely contain or end in these letters before other
  // characters from matching.
  for (const char* script : {"sed", "awk", "perl", "tr "}) {
    EXPECT_EQ(native.out.find(script), std::string::npos) << script;
  }
  // The number of strings, the second big-endian 32-bit field of strfile's header.
  const std::string header = ReadFile(database.string() + ".dat").substr(0, 8);
  std::uint32_t strings = 0;
  // Each step moves the earlier bytes up by 8 bits: 00 00 01 02 gives 258. Without the cast a byte
  // from 0x80 up could be sign-extended and spoil the higher bits.
  for (int i = 4; i < 8; ++i) strings = strings << 8 | static_cast<unsigned char>(header[i]);
  // Both spellings of the option are tried, with "=" and as a separate argument, before and after
  // --check.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--format=fortune", "fortunes"},
        std::vector<std::string>{"--format", "fortune", "--check", "fortunes"}}) {
    const Outcome fortune = RunZelkam(dir.path(), args);
    EXPECT_EQ(fortune.status, 0) << fortune.out << fortune.err;
    EXPECT_EQ(fortune.out.find(": error: "), std::string::npos) << fortune.out;
    // The search starts before the final newline, so it finds the one that ends the line before
    // the last. For "a\nb\n" it starts at index 2, finds index 1, and the last line is "b". With a
    // single line nothing is found and the whole output is taken.
    const std::size_t last = fortune.out.rfind('\n', fortune.out.size() - 2);
    EXPECT_TRUE(fortune.out.substr(last == std::string::npos ? 0 : last + 1)
                    .starts_with("fortunes: " + std::to_string(strings) + " quotes, ASCII; "))
        << fortune.out;
  }
}

// Text from outside (a name, a field of zelkam.inf, an option) is quoted with its C0 and C1
// controls and ill-formed bytes as \xNN, on standard output and standard error alike.
TEST_F(Check, NoControlByteOfTheNameOrTheStateFileReachesTheReport) {
  // The literal is split after \x9B because a hex escape takes in every hex digit that follows,
  // and the 2 would become part of it.
  WriteFile(dir.path() /
                "a\x9B"
                "2J.txt",
            "A\r\n!\r\n");
  const Outcome found = RunZelkam(dir.path(), {"--check",
                                               "a\x9B"
                                               "2J.txt"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "a\\x9B2J.txt: 1 quote, ASCII; the next run shows quote 1 (line 1)\n");

  // Here the control is U+009B as two bytes of UTF-8, and both must be escaped. No split is
  // needed, as "." is not a hex digit.
  const Outcome missing = RunZelkam(dir.path(), {"--check", "nope\xC2\x9B.txt"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "zelkam: nope\\xC2\\x9B.txt: File not found (error 53): No such file or directory\n");

  // The name is the same as in the first run; now the state file carries the control, inside a
  // field that is not a number, so the reason that quotes the field is what gets tested.
  WriteFile(dir.path() / "zelkam.inf",
            "\xC2\x9B"
            "2Jx\r\n");
  const Outcome state = RunZelkam(dir.path(), {"--check",
                                               "a\x9B"
                                               "2J.txt"});
  EXPECT_EQ(state.status, 1);
  EXPECT_NE(state.out.find("zelkam.inf:1: error: unusable: Type mismatch (error 13): line 1 is "
                           "not a whole number (\"\\xC2\\x9B2Jx\")"),
            std::string::npos)
      << state.out;

  const Outcome usage = RunZelkam(dir.path(), {"--h\x1B[31mX\x9B"});
  EXPECT_EQ(usage.status, 64);
  EXPECT_EQ(usage.err,
            "zelkam: unknown option '--h\\x1B[31mX\\x9B'\n"
            "Try 'zelkam --help' for more information.\n");
  // Looks for the raw bytes in both streams of all four runs. 0x9B is also the second byte of
  // U+009B in UTF-8, so one search covers both forms.
  for (const Outcome* r : {&found, &missing, &state, &usage}) {
    EXPECT_EQ((r->out + r->err).find_first_of("\x1B\x9B"), std::string::npos) << r->out << r->err;
  }
}

TEST_F(Check, AnUnknownFormatIsAUsageError) {
  // The collection itself is valid, so the status 64 can come only from the format's name.
  WriteFile(dir.path() / "Q.TXT", "A\r\n!\r\n");
  const Outcome r = RunZelkam(dir.path(), {"--check", "--format=strfile", "Q.TXT"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelkam: unknown format 'strfile': use zelkam, fortune\n");
}

TEST_F(Check, WithoutOneQuoteFileItIsAUsageError) {
  // Neither "a" nor "b" exists, yet the status is 64 and not the 2 of a missing file: the number
  // of names is judged first.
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
