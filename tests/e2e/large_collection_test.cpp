// A collection of some tens of MB: the run reads it in parts on several processors, and takes
// the same quote as a run allowed only one.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCollectionSize = 40u << 20;  // enough for the most parts
constexpr int kLinesPerQuote = 7;

std::string QuoteLine(int quote, int line) {
  return "quote " + std::to_string(quote) + " line " + std::to_string(line) +
         " of the old bulletin board that never closes";
}

// Quotes with LF line ends, each ended by "!"; returns how many.
int WriteCollection(const fs::path& path) {
  std::string text;
  text.reserve(kCollectionSize + 4096);
  int quotes = 0;
  while (text.size() < kCollectionSize) {
    ++quotes;
    for (int line = 1; line <= kLinesPerQuote; ++line) text += QuoteLine(quotes, line) + "\n";
    text += "!\n";
  }
  WriteFile(path, text);
  return quotes;
}

// What the display file holds for quote `quote`: each line after a CR LF, and a CR LF at the end;
// a quote after a separator begins with the empty line the separator leaves.
std::string ShownQuote(int quote) {
  std::string shown = quote > 1 ? "\r\n" : "";
  for (int line = 1; line <= kLinesPerQuote; ++line) shown += "\r\n" + QuoteLine(quote, line);
  return shown + "\r\n";
}

bool HasStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

class LargeCollection : public ::testing::Test {
 protected:
  // The collection as a nightly job finds it: written a while ago. (One written a moment ago is
  // read whole, below.)
  void SetUp() override {
    quotes = WriteCollection(dir.path() / "BIG.TXT");
    SetWrittenAgo(std::chrono::hours(1));
  }
  void SetWrittenAgo(std::chrono::seconds ago) {
    fs::last_write_time(dir.path() / "BIG.TXT", fs::file_time_type::clock::now() - ago);
  }

  // Runs the program quietly on BIG.TXT after `prefix` (a command that the run goes through),
  // from a state that selects the last quote, with the threads it starts counted when there is
  // strace; returns the display file, or "" when the run failed.
  std::string RunForLastQuote(const std::string& prefix, int* threads_started) {
    WriteFile(dir.path() / "zelkam.inf",
              " " + std::to_string(quotes - 1) + " \r\n " + std::to_string(quotes) + " \r\n");
    const fs::path trace = dir.path() / "trace";
    const std::string traced =
        threads_started ? "strace -f -qq -e trace=clone,clone3 -o '" + trace.string() + "' " : "";
    const std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " +
                                prefix + " " + traced + "'" ZELKAM_BINARY "' BIG.TXT OUT - NS" +
                                " < /dev/null > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    if (threads_started) {
      std::istringstream lines(ReadFile(trace));
      *threads_started = 0;
      for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, std::regex(R"(^\d+ +clone3?\()"))) ++*threads_started;
      }
    }
    return ReadFile(dir.path() / "OUT.ASC");
  }

  TempDir dir;
  int quotes = 0;
};

TEST_F(LargeCollection, ManyProcessorsAndOneTakeTheSameLastQuote) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "needs two processors to split the reading";
  const bool strace = HasStrace();
  int threads = -1;
  EXPECT_EQ(RunForLastQuote("", strace ? &threads : nullptr), ShownQuote(quotes));
  if (strace) {
    EXPECT_GE(threads, 1) << "the reading was shared";
  }
  EXPECT_EQ(RunForLastQuote("taskset -c 0", strace ? &threads : nullptr), ShownQuote(quotes));
  if (strace) {
    EXPECT_EQ(threads, 0) << "one processor: one thread";
  }
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"),
            " " + std::to_string(quotes) + " \r\n " + std::to_string(quotes) + " \r\n");
}

// A collection changed a moment ago may still be being written over in place: one reader from
// the start, which trails such a writer, instead of parts that would read ahead of it.
TEST_F(LargeCollection, ACollectionJustWrittenIsReadByOneThread) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace to count the threads";
  SetWrittenAgo(std::chrono::seconds(0));
  int threads = -1;
  EXPECT_EQ(RunForLastQuote("", &threads), ShownQuote(quotes));
  EXPECT_EQ(threads, 0);
}

}  // namespace
}  // namespace zelkam::e2e
