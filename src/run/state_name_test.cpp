// A state file of the run's own naming (--state): one rotation per collection, the temporary and
// the lock in the state file's own directory, the name as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ascii.h"
#include "core/exit_status.h"
#include "run/failure_lines.h"
#include "run/run_program.h"
#include "run/state_file_usage.h"
#include "testing/fake_platform.h"

namespace zelkam {
namespace {

using testing::FakePlatform;

constexpr const char* kQuotesA = "A1\r\n!\r\nA2\r\n!\r\nA3\r\n!\r\nA4\r\n!\r\n";
constexpr const char* kQuotesB = "B1\r\n!\r\nB2\r\n!\r\n";

// The run's quote, the first line of its .ASC file.
std::string RunWith(FakePlatform& fake, const std::string& tail, const std::string& state_name) {
  zelkam::Run run(fake.platform);
  run.command_tail = tail;
  run.settings.state_name = state_name;
  EXPECT_EQ(RunProgram(run), kExitCompleted) << tail;
  const std::string asc = fake.files.Get("OUT.ASC").value_or("");
  return asc.substr(asc.rfind('\n', asc.size() - 3) + 1, 2);
}

TEST(StateName, EachCollectionKeepsItsOwnRotation) {
  FakePlatform fake;
  fake.files.Put("A.TXT", kQuotesA);
  fake.files.Put("B.TXT", kQuotesB);
  std::vector<std::string> shown;
  for (const char* c : {"a", "a", "a", "b", "a"}) {
    const std::string collection = std::string(1, AsciiUpper(*c)) + ".TXT";
    shown.push_back(RunWith(fake, collection + " OUT - NS", std::string(c) + ".inf"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"A1", "A2", "A3", "B1", "A4"}));
  EXPECT_EQ(fake.files.Get("a.inf"), " 4 \r\n 4 \r\n");  // as typed, never upper-cased
  EXPECT_EQ(fake.files.Get("b.inf"), " 1 \r\n 2 \r\n");
  EXPECT_FALSE(fake.files.Has("zelkam.inf"));
}

TEST(StateName, ElsewhereTheTemporaryAndTheLockAreInItsDirectory) {
  FakePlatform fake;
  fake.files.Put("A.TXT", kQuotesA);
  fake.files.Put("state/a.inf", " 2 \r\n 4 \r\n");
  EXPECT_EQ(RunWith(fake, "A.TXT OUT - NS", "state/a.inf"), "A3");
  EXPECT_EQ(fake.files.Get("state/a.inf"), " 3 \r\n 4 \r\n");
  const std::vector<std::string> rotation(fake.files.log().begin() + 1,
                                          fake.files.log().begin() + 7);
  EXPECT_EQ(rotation,
            (std::vector<std::string>{"lock state/", "open-read state/a.inf",
                                      "open-durable state/zelkam.tmp", "close state/zelkam.tmp",
                                      "rename state/zelkam.tmp state/a.inf", "unlock"}));
}

TEST(StateName, AMissingOneIsMadeAfreshAtItsName) {
  FakePlatform fake;
  fake.files.Put("A.TXT", kQuotesA);
  EXPECT_EQ(RunWith(fake, "A.TXT OUT - NS", "state\\My.Inf"), "A1");
  EXPECT_EQ(fake.files.Get("state\\My.Inf"), " 1 \r\n 4 \r\n");
  EXPECT_FALSE(fake.files.Has("state\\zelkam.tmp"));
  EXPECT_FALSE(fake.files.Has("zelkam.inf"));
}

// The state file is read where it is replaced: at its name as given, the program's own or the
// one --state gives. Another letter case's file beside it (a board's ZELKAM.INF) is neither
// read nor changed.
TEST(StateName, AnotherLetterCasesFileIsNeitherReadNorChanged) {
  for (const char* state : {"", "state.inf"}) {
    SCOPED_TRACE(state);
    FakePlatform fake;
    fake.files.Put("A.TXT", kQuotesA);
    const std::string upper = *state == '\0' ? "ZELKAM.INF" : "STATE.INF";
    const std::string own = *state == '\0' ? "zelkam.inf" : state;
    fake.files.Put(upper, " 2 \r\n 4 \r\n");
    EXPECT_EQ(RunWith(fake, "A.TXT OUT - NS", state), "A1");
    EXPECT_EQ(RunWith(fake, "A.TXT OUT - NS", state), "A2");
    EXPECT_EQ(fake.files.Get(own), " 2 \r\n 4 \r\n");
    EXPECT_EQ(fake.files.Get(upper), " 2 \r\n 4 \r\n");
    for (const std::string& line : fake.files.log()) {
      EXPECT_EQ(line.find(upper), std::string::npos) << line;
    }
  }
}

TEST(StateName, OneThatIsAnotherFileOfTheRunIsAUsageError) {
  // Two names lead to one file here when they differ at most in letter case.
  const SameFileTest same = [](std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(a, b);
  };
  constexpr const char* kAnother =
      "; give it a name of its own with --state\n"
      "Try 'zelkam --help' for more information.\n";
  const struct {
    const char* state;
    const char* command_text;
    std::string error;
  } cases[] = {
      {"a.inf", "Q.TXT OUT", ""},
      {"", "Q.TXT OUT", ""},
      {"q.txt", "Q.TXT OUT",
       std::string("zelkam: the state file 'q.txt' is the collection") + kAnother},
      {"", "ZELKAM.INF OUT",
       std::string("zelkam: the state file 'zelkam.inf' is the collection") + kAnother},
      {"out.asc", "Q.TXT OUT.DAT",
       std::string("zelkam: the state file 'out.asc' is the display file 'OUT.ASC'") + kAnother},
      {"Q.ANS", "Q.TXT",
       std::string("zelkam: the state file 'Q.ANS' is the display file 'Q.ANS'") + kAnother},
      {"sub/ZELKAM.TMP", "Q.TXT",
       std::string("zelkam: the state file 'sub/ZELKAM.TMP' would be its own temporary file") +
           kAnother},
      {"q.txt", "", ""},  // the run fails at the command line, and says so
  };
  for (const auto& c : cases) {
    // Broken at blanks into lines that fit a terminal, each beginning "zelkam: ".
    std::string error = StateFileUsageError(c.state, c.command_text, same);
    for (std::size_t start = 0, end; (end = error.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LE(end - start, kReportWidth) << error;
    }
    for (std::size_t at; (at = error.find("\nzelkam: ")) != std::string::npos;) {
      error.replace(at, 9, " ");
    }
    EXPECT_EQ(error, c.error) << c.state;
  }
}

}  // namespace
}  // namespace zelkam
