// Crashes at any moment: the state file always holds the old state or the new one, and each
// display file one whole version that some run wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";
constexpr int kSampleQuotes = 15;

// The two numbers of a state file, or nothing when it is missing or torn.
std::optional<std::pair<long, long>> ParseState(const std::string& bytes) {
  static const std::regex kState(R"(^ ?(-?\d+) ?\r\n ?(-?\d+) ?\r\n$)");
  std::smatch m;
  if (!std::regex_match(bytes, m, kState)) return std::nullopt;
  return std::make_pair(std::stol(m[1]), std::stol(m[2]));
}

class Crashes : public ::testing::Test {
 protected:
  void SetUp() override {
    work = dir.path();
    fs::copy_file(kSample, work / "QUOTES.TXT");
    WriteFile(work / "zelkam.inf", " 0 \r\n 15 \r\n");
  }
  // Runs once through the rotation to learn every version of the display files; leaves the
  // display files in place and the state at its start.
  void LearnDisplayVersions() {
    for (int i = 0; i < kSampleQuotes; ++i) {
      ASSERT_EQ(WaitFor(StartZelkam(work, {"QUOTES.TXT", "OUT", "-", "NS"})), 0);
      asc_versions.insert(ReadFile(work / "OUT.ASC"));
      ans_versions.insert(ReadFile(work / "OUT.ANS"));
    }
    ASSERT_EQ(asc_versions.size(), static_cast<std::size_t>(kSampleQuotes));
    WriteFile(work / "zelkam.inf", " 0 \r\n 15 \r\n");
  }
  // Both display files whole versions, and at most one temporary file left by the killed run.
  void ExpectWholeDisplayFiles() {
    ASSERT_TRUE(asc_versions.count(ReadFile(work / "OUT.ASC")))
        << "torn .ASC: '" << ReadFile(work / "OUT.ASC") << "'";
    ASSERT_TRUE(ans_versions.count(ReadFile(work / "OUT.ANS")))
        << "torn .ANS: '" << ReadFile(work / "OUT.ANS") << "'";
    ASSERT_LE(TemporaryDisplayFiles(work).size(), 1u) << "leftovers pile up";
  }
  TempDir dir;
  fs::path work;
  std::set<std::string> asc_versions;
  std::set<std::string> ans_versions;
};

// Starts the binary and kills it after `micros`; returns once it is gone.
void RunAndKill(const fs::path& dir, const std::vector<std::string>& prefix, long micros) {
  const int pid = StartZelkam(dir, {"QUOTES.TXT", "OUT", "-", "NS"}, prefix);
  if (micros >= 0) {
    ::usleep(static_cast<useconds_t>(micros));
    ::kill(pid, SIGKILL);
  }
  WaitFor(pid);
}

// After any crash the state holds the old index or the next one, never a torn or missing file.
void ExpectOldOrNewState(const fs::path& work, long& index) {
  const auto state = ParseState(ReadFile(work / "zelkam.inf"));
  ASSERT_TRUE(state.has_value()) << "torn or missing: '" << ReadFile(work / "zelkam.inf") << "'";
  const long next = index + 1 > kSampleQuotes ? 1 : index + 1;
  ASSERT_TRUE(state->first == index || state->first == next)
      << "index " << state->first << " after " << index;
  index = state->first;
}

TEST_F(Crashes, AtRandomMomentsNeverLoseTheStateNorTearADisplayFile) {
  LearnDisplayVersions();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delay(0, 4000);
  long index = 0;
  for (int run = 0; run < 300; ++run) {
    RunAndKill(work, {}, delay(rng));
    ExpectOldOrNewState(work, index);
    ExpectWholeDisplayFiles();
    if (HasFatalFailure()) return;
  }
}

// What a run killed after writing its temporary state file leaves, and the next run removes.
void LeaveTemporaryState(const fs::path& dir) { WriteFile(dir / "zelkam.tmp", " 7 \r\n 15 \r\n"); }

// How often one whole run from the same start makes each of `calls`, from a run under strace
// without faults in a directory of its own (with a leftover temporary state file when
// `leftover`).
std::map<std::string, int> CountCalls(const std::vector<std::string>& calls, bool leftover) {
  TempDir scratch;
  fs::copy_file(kSample, scratch.path() / "QUOTES.TXT");
  WriteFile(scratch.path() / "zelkam.inf", " 0 \r\n 15 \r\n");
  if (leftover) LeaveTemporaryState(scratch.path());
  std::string traced;
  for (const std::string& call : calls) traced += (traced.empty() ? "" : ",") + call;
  const fs::path trace = scratch.path() / "calls.log";
  RunAndKill(scratch.path(), {"strace", "-f", "-qq", "-o", trace.string(), "-e", "trace=" + traced},
             -1);
  // Each line is "[pid ]name(arguments) = result"; a call interrupted by another thread's is
  // split into "name(... <unfinished ...>" and "<... name resumed>", counted once.
  static const std::regex kCall(R"(^(?:\d+ +)?([a-z0-9_]+)\()");
  std::map<std::string, int> counts;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kCall)) ++counts[m[1]];
  }
  return counts;
}

TEST_F(Crashes, AtEachSystemCallOfTheRun) {
  if (::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  LearnDisplayVersions();
  long index = 0;
  const std::vector<std::string> calls{"openat", "write", "fsync",      "renameat",   "unlinkat",
                                       "close",  "flock", "getdents64", "newfstatat", "fcntl"};
  // The temporary state file is unlinked only when a killed run left it: those moments are
  // counted and made from such a start (beside the marker of the display files' writers).
  const std::vector<std::string> leftover_calls{"unlinkat"};
  for (const bool leftover : {false, true}) {
    const std::vector<std::string>& traced = leftover ? leftover_calls : calls;
    const std::map<std::string, int> counts = CountCalls(traced, leftover);
    for (const std::string& call : traced) {
      const auto found = counts.find(call);
      const int times = found == counts.end() ? 0 : found->second;
      // A call the run no longer makes would leave its moments untested.
      EXPECT_GT(times, 0) << call << " is never called";
      for (int when = 1; when <= times; ++when) {
        const std::string inject =
            std::string("inject=") + call + ":signal=SIGKILL:when=" + std::to_string(when);
        if (leftover) LeaveTemporaryState(work);
        RunAndKill(work,
                   {"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call,
                    "-e", inject},
                   -1);
        SCOPED_TRACE(inject);
        ExpectOldOrNewState(work, index);
        ExpectWholeDisplayFiles();
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(index, 0);  // some runs got through
}

}  // namespace
}  // namespace zelkam::e2e
