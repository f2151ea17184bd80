// A collection of some tens of MB, as a nightly job finds it: the run takes its last quote, and
// does so on the one thread it starts with, however many processors it may use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCollectionSize = 40u << 20;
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
  // The collection as a nightly job finds it: written a while ago.
  void SetUp() override {
    quotes = WriteCollection(dir.path() / "BIG.TXT");
    fs::last_write_time(dir.path() / "BIG.TXT",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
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

TEST_F(LargeCollection, TheLastQuoteComesFromOneThread) {
  const bool strace = HasStrace();
  int threads = -1;
  EXPECT_EQ(RunForLastQuote("", strace ? &threads : nullptr), ShownQuote(quotes));
  if (strace) {
    EXPECT_EQ(threads, 0) << "the run started a thread";
  } else {
    std::cout << "strace is not installed: the threads are not counted\n";
  }
  EXPECT_EQ(ReadFile(dir.path() / "zelkam.inf"),
            " " + std::to_string(quotes) + " \r\n " + std::to_string(quotes) + " \r\n");
}

}  // namespace
}  // namespace zelkam::e2e
