// The real binary in a temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/version.h"
#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts the built binary through RunZelkam in a directory of its own, which holds a
// copy of the sample collection as quotes.txt, and then checks the exit status, the two output
// streams and the files left behind. What links the runs of one test is zelkam.inf, so their order
// matters wherever the rotation is checked. Tests that reach the error screen give the run a
// terminal and key presses, since its pause would otherwise last its full time. The signal test
// goes further and reads the terminal's settings while the binary runs.
const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";

class EndToEnd : public ::testing::Test {
 protected:
  // The copy has a lower-case name, while some tests ask for QUOTES.TXT: both spellings must find
  // it.
  void SetUp() override { fs::copy_file(kSample, dir.path() / "quotes.txt"); }
  std::string State() const { return ReadFile(dir.path() / "zelkam.inf"); }
  TempDir dir;
};

// With no state file the run starts at quote 1, and both display files must carry the same text.
TEST_F(EndToEnd, FirstRunCreatesTheStateFileAndWritesTheFirstQuote) {
  const Outcome r = RunZelkam(dir.path(), {"quotes.txt", "today", "bcyan", "-", "NS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");  // standard output is not a terminal: nothing is written to it
  EXPECT_EQ(r.err, "");
  const std::string quote =
      "\r\nA bulletin board is a town square that never closes;"
      "\r\nsomebody always left the lights on.";
  EXPECT_EQ(ReadFile(dir.path() / "TODAY.ASC"), quote + "\r\n");
  // The colour comes before the quote's leading line break and the reset before the last one, so
  // the .ANS text is the .ASC text with two sequences put in.
  EXPECT_EQ(ReadFile(dir.path() / "TODAY.ANS"), "\x1b[1;36m" + quote + "\x1b[0;38m\r\n");
  // The first number is the quote just shown, the second the number of quotes in the collection.
  EXPECT_EQ(State(), " 1 \r\n 15 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
}

TEST_F(EndToEnd, RotationShowsEveryQuoteThenStartsAgain) {
  std::vector<std::string> states;
  // Sixteen runs are one more than the sample's 15 quotes, so the last one has to wrap.
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(RunZelkam(dir.path(), {"QUOTES.TXT", "-", "NS"}).status, 0);
    states.push_back(State());
  }
  // Run i, counted from 0, leaves i + 1: states[0] holds 1 and states[14] holds 15. The next run
  // must leave 1, neither 16 nor 0.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(states[i], " " + std::to_string(i + 1) + " \r\n 15 \r\n");
  EXPECT_EQ(states[15], " 1 \r\n 15 \r\n");
  // The base name comes from the quote file's name as the command line gave it.
  EXPECT_EQ(ReadFile(dir.path() / "QUOTES.ASC"),
            "\r\nA bulletin board is a town square that never closes;"
            "\r\nsomebody always left the lights on.\r\n");
}

// A colour keyword that is none: the .ANS file opens with the colour of no keyword, never a lone
// ESC (which a terminal or a board takes with the quote's first letter), and the log says so.
TEST_F(EndToEnd, AnUnknownColourKeywordIsReportedAndTheAnsFileOpensWithTheDefaultColour) {
  const Outcome purple = RunZelkam(dir.path(), {"quotes.txt", "today", "purple"});
  EXPECT_EQ(purple.status, 0);
  EXPECT_EQ(purple.out, "");
  EXPECT_EQ(purple.err,
            "zelkam: warning: PURPLE is no colour keyword (BGREEN, YELLOW, BBLUE, BMAGENTA,\n"
            "zelkam: BCYAN, BWHITE, BRED); TODAY.ANS is yellow, as without one\n");
  // 1;33 is bold yellow, and it must be complete before the line break that opens the quote.
  EXPECT_TRUE(ReadFile(dir.path() / "TODAY.ANS").starts_with("\x1b[1;33m\r\n"));

  // Two blanks together make the output name the keyword: the files take the collection's name.
  const Outcome out = RunZelkam(dir.path(), {"quotes.txt  out", "-", "NS"});
  EXPECT_EQ(out.status, 0);
  // The expected text is one line, so the comparison does not depend on where the warning is
  // broken.
  EXPECT_EQ(Unbroken(out.err),
            "zelkam: warning: OUT, after two blanks, was read as the colour keyword and is none "
            "(BGREEN, YELLOW, BBLUE, BMAGENTA, BCYAN, BWHITE, BRED); the files written are "
            "QUOTES.ASC and QUOTES.ANS (yellow): with one blank before it, OUT names them\n");
  EXPECT_TRUE(ReadFile(dir.path() / "QUOTES.ANS").starts_with("\x1b[1;33m\r\n"));
  EXPECT_FALSE(fs::exists(dir.path() / "OUT.ANS"));
}

TEST_F(EndToEnd, FailureShowsTheErrorLinesOnStandardErrorWithStatus1) {
  // Starting from 3 rather than from no file lets the check below show that a failed run leaves
  // the rotation where it was.
  WriteFile(dir.path() / "zelkam.inf", " 3 \r\n 15 \r\n");
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends the error screen's pause
  const Outcome r = RunZelkam(dir.path(), {"missing.txt", "out"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "An ERROR has occurred at line  500 : check Zelkam documentation!\n"
            "Error number  53 \n"
            "File Not Found Error: probably mistake in path or file name\n"
            "Current Command Line: MISSING.TXT OUT\n"
            "zelkam: error 53 (File not found) at line 500 (see man zelkam, ERRORS)\n"
            "zelkam: missing.txt: No such file or directory; check the name and the\n"
            "zelkam: directory the run starts in\n");
  EXPECT_EQ(State(), " 3 \r\n 15 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "OUT.ASC"));
  EXPECT_LT(r.elapsed, 6s);  // the key ended the 7-second pause
}

TEST_F(EndToEnd, EmptyCommandLineSaysThereAreNoParameters) {
  Options keys;
  keys.terminal = keys.press_keys = true;
  const Outcome r = RunZelkam(dir.path(), {}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "An ERROR has occurred at line  200 : check Zelkam documentation!\n"
            "Error number  5 \n"
            "There are no command parameters specified!\n"
            "zelkam: error 5 (Illegal function call) at line 200 (see man zelkam, ERRORS)\n"
            "zelkam: no quote file was given; name one, as in 'zelkam QUOTES.TXT TODAY'\n");
  // The run fails before it has a quote file, so it must not start a rotation either.
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
}

TEST_F(EndToEnd, ControlBytesOfTheCommandLineNeverReachTheLog) {
  Options keys;
  keys.terminal = keys.press_keys = true;
  const Outcome r = RunZelkam(dir.path(), {"no\x1b[2Jfile\a.txt", "-", "NS"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\a'), std::string::npos);
  // Each control byte turns into four visible characters, such as \x1B, and the letters around it
  // are upper-cased as in the rest of the line.
  EXPECT_NE(r.err.find("Current Command Line: NO\\x1B[2JFILE\\x07.TXT - NS"), std::string::npos)
      << r.err;
}

// The command line is UTF-8: a valid name reaches the log as it is, in every line that names it;
// the C1 controls, as a character or as a lone byte, never do.
TEST_F(EndToEnd, AUtf8NameReachesTheLogIntactAndC1ControlsAsEscapes) {
  Options keys;
  keys.terminal = keys.press_keys = true;
  // The second byte of this letter, 9B, is also a C1 control when it stands alone, so a filter
  // that went byte by byte would damage a valid name.
  const Outcome r = RunZelkam(dir.path(), {"cytaty-\xC5\x9Bwiata.txt", "dzi\xC5\x9B", "-"}, keys);
  EXPECT_EQ(r.status, 1);
  // The screen's line upper-cases the ASCII letters and leaves the two-byte letter as it is; the
  // advice checked next keeps the name as it was typed.
  EXPECT_NE(r.err.find("Current Command Line: CYTATY-\xC5\x9BWIATA.TXT DZI\xC5\x9B -\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(
      Unbroken(r.err).ends_with(" cytaty-\xC5\x9Bwiata.txt: No such file or directory; "
                                "check the name and the directory the run starts in\n"))
      << r.err;

  // C2 9B is the control as a UTF-8 character, 9B alone is no valid UTF-8. The literals are split
  // because a hex escape takes every hex digit after it, and would take the 2 as well.
  const Outcome c1 = RunZelkam(dir.path(),
                               {"a\xC2\x9B"
                                "2J.txt",
                                "b\x9B"
                                "2J",
                                "-"},
                               keys);
  EXPECT_EQ(c1.status, 1);
  EXPECT_EQ(c1.err.find("\xC2\x9B"), std::string::npos) << c1.err;
  EXPECT_EQ(c1.err.find('\x9B'), std::string::npos) << c1.err;
  EXPECT_NE(c1.err.find("Current Command Line: A\\xC2\\x9B2J.TXT B\\x9B2J -\n"), std::string::npos)
      << c1.err;
}

TEST_F(EndToEnd, HelpAndVersionAnswerWithoutARun) {
  // The third list shows that the option is honoured even among the arguments of an ordinary run.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
        std::vector<std::string>{"quotes.txt", "--help", "-", "NS"}}) {
    const Outcome help = RunZelkam(dir.path(), args);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: zelkam [OPTION]... [-] QUOTEFILE")) << help.out;
    EXPECT_EQ(help.err, "");
  }
  const Outcome version = RunZelkam(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("zelkam " + std::string(kProgramVersion) + "\n"))
      << version.out;
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
  // A text that cannot be written is a failure.
  for (const char* option : {"--help", "--version"}) {
    // Writes to /dev/full fail with "no space left", which makes the failed output without filling
    // a disk.
    const std::string command = std::string(ZELKAM_BINARY) + " " + option + " >/dev/full 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << option;
  }
}

TEST_F(EndToEnd, UnknownOptionsAreUsageErrorsAndNothingElseIsDone) {
  // Case counts, abbreviations are not completed, and --help takes no value. In the last list a
  // valid option comes first and must not hide the unknown one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--hlep"}, std::vector<std::string>{"--HELP"},
        std::vector<std::string>{"quotes.txt", "today", "--vers"},
        std::vector<std::string>{"--help=x"}, std::vector<std::string>{"--help", "--x"}}) {
    const Outcome r = RunZelkam(dir.path(), args);
    // In each list the unknown option is the last argument, the one the message must quote.
    const std::string& bad = args[args.size() == 2 ? 1 : args.size() - 1];
    // 64 is EX_USAGE of sysexits.h, which sets a usage error apart from the status 1 of a failed
    // run.
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zelkam: unknown option '" + bad + "'\nTry 'zelkam --help' for more information.\n");
    EXPECT_LT(r.elapsed, 2s);  // at once: no error screen, no pause
  }
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));
  // Without an option it is still a command line, read as always.
  Options keys;
  keys.terminal = keys.press_keys = true;
  const Outcome r = RunZelkam(dir.path(), {"-", "HELP"}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Current Command Line: - HELP"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, ABareDoubleDashIsTheQuietSwitch) {
  // The leading dash shows that "--" does not have to end the options for such a name to be taken
  // as the quote file.
  fs::rename(dir.path() / "quotes.txt", dir.path() / "-Q.TXT");
  const Outcome r = RunZelkam(dir.path(), {"--", "-Q.TXT", "OUT", "NS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "OUT.ASC"));
}

TEST_F(EndToEnd, ConcurrentRunsEachAdvanceTheRotationOnce) {
  std::string many;
  // Forty quotes for 16 runs: the rotation cannot wrap, so the final index equals the number of
  // advances.
  for (int i = 0; i < 40; ++i) many += "quote " + std::to_string(i) + "\r\n!\r\n";
  WriteFile(dir.path() / "quotes.txt", many);
  constexpr int kRuns = 16;
  std::vector<std::thread> runs;
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them.
  std::vector<int> statuses(kRuns, -1);
  for (int i = 0; i < kRuns; ++i) {
    runs.emplace_back([&, i] {
      statuses[i] =
          RunZelkam(dir.path(), {"quotes.txt", "out" + std::to_string(i), "-", "NS"}).status;
    });
  }
  for (auto& t : runs) t.join();
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(statuses[i], 0) << i;
  // Two runs that read the same old index would both store the same next one, and the total would
  // end below 16.
  EXPECT_EQ(State(), " 16 \r\n 40 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.tmp"));
}

TEST_F(EndToEnd, SignalDuringThePauseRestoresTheTerminal) {
  Options options;
  options.terminal = options.stdout_on_terminal = true;
  bool saw_key_watch = false;
  bool sent = false;
  termios before{};
  bool have_before = false;
  // Called repeatedly while the binary runs; returning false ends the watching. The settings are
  // read through the master side, which on Linux reports those of the terminal the binary uses.
  options.watch = [&](int pid, int master, std::chrono::duration<double> since) {
    termios t;
    // Taken once, early in the run, as the settings to compare with at the end.
    if (!have_before && since < 0.3s) have_before = ::tcgetattr(master, &before) == 0;
    if (since > 1.2s && ::tcgetattr(master, &t) == 0) {  // in the start-up pause by now
      // Both flags must be off: keys then arrive without Enter and are not echoed.
      saw_key_watch = (t.c_lflag & (ICANON | ECHO)) == 0;
      ::kill(pid, SIGTERM);
      sent = true;
      return false;
    }
    return true;
  };
  termios after{};
  // The init-capture copies the first callback before the assignment replaces it, so the new one
  // wraps the old one instead of calling itself.
  options.watch = [&, inner = options.watch](int pid, int master, auto since) {
    const bool go_on = inner(pid, master, since);
    // The signal has just been sent. The wait gives the binary time to put the settings back, and
    // they are read here while the master is still open.
    if (!go_on) {
      std::this_thread::sleep_for(300ms);
      ::tcgetattr(master, &after);
    }
    return go_on;
  };
  const Outcome r = RunZelkam(dir.path(), {"quotes.txt", "out"}, options);
  ASSERT_TRUE(sent);
  // The shell's convention for a death by signal: 128 + 15 = 143.
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_TRUE(saw_key_watch);
  ASSERT_TRUE(have_before);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  // Equal flags alone would also pass if line mode had been off from the start.
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_FALSE(fs::exists(dir.path() / "zelkam.inf"));  // stopped before the rotation
}

}  // namespace
}  // namespace zelkam::e2e
