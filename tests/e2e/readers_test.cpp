// A board reads the display files at any moment while runs rewrite them: every read must be one
// whole version that some run wrote, never a mix, a short or empty file, or no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kReaders = 4;
constexpr int kRounds = 40;
constexpr int kRunsAtOnce = 4;  // runs started together in each round
const char* const kNames[] = {"OUT.ASC", "OUT.ANS"};

// Quotes of very different lengths, from one byte to near the text limit, so that a torn read
// (a short new quote over the tail of a long old one) cannot pass for a version.
std::string VariedQuotes() {
  std::string quotes;
  int n = 0;
  for (const int length : {1, 9000, 40, 28000, 3, 16000, 200, 24000}) {
    const std::string line(63, static_cast<char>('a' + n++));
    for (int written = 0; written < length; written += 64) {
      quotes += line.substr(0, static_cast<std::size_t>(std::min(63, length - written)));
      quotes += "\r\n";
    }
    quotes += "!\r\n";
  }
  return quotes;
}

struct Tally {
  long reads = 0;
  long bad = 0;
};

std::string ReadWhole(int fd) {
  std::string bytes;
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  return bytes;
}

// A reader process: reads both files in turn until `stop` is closed, then writes its tally to
// `result`. Separate processes, as a board's are, and so that no thread runs beside the forks.
int StartReader(const fs::path& dir, const std::set<std::string>& versions, int stop, int result,
                int stop_writer) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(stop_writer);
  Tally tally;
  for (pollfd p{stop, POLLIN, 0}; ::poll(&p, 1, 0) == 0;) {
    for (const char* name : kNames) {
      ++tally.reads;
      const int fd = ::open((dir / name).c_str(), O_RDONLY);
      if (fd < 0) {
        ++tally.bad;  // missing, though it existed before the runs began
        continue;
      }
      if (versions.count(ReadWhole(fd)) == 0) ++tally.bad;
      ::close(fd);
    }
  }
  [[maybe_unused]] const ssize_t w = ::write(result, &tally, sizeof tally);
  ::_exit(0);
}

TEST(Readers, AlwaysSeeOneWholeVersionOfEachDisplayFile) {
  TempDir dir;
  const fs::path work = dir.path();
  const std::string quotes = VariedQuotes();
  WriteFile(work / "QUOTES.TXT", quotes);
  const std::vector<std::string> args = {"QUOTES.TXT", "OUT", "-", "NS"};
  // Once round the rotation alone: every version either file can hold.
  std::set<std::string> versions;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(WaitFor(StartZelkam(work, args)), 0);
    for (const char* name : kNames) versions.insert(ReadFile(work / name));
  }
  ASSERT_EQ(versions.size(), 16u);

  int stop[2];
  int result[2];
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(result), 0);
  std::vector<int> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(StartReader(work, versions, stop[0], result[1], stop[1]));
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> runs;
    for (int i = 0; i < kRunsAtOnce; ++i) runs.push_back(StartZelkam(work, args));
    for (const int pid : runs) EXPECT_EQ(WaitFor(pid), 0);
  }
  ::close(stop[1]);
  Tally total;
  for (const int pid : readers) {
    Tally tally;
    ASSERT_EQ(::read(result[0], &tally, sizeof tally), static_cast<ssize_t>(sizeof tally));
    total.reads += tally.reads;
    total.bad += tally.bad;
    WaitFor(pid);
  }
  ::close(stop[0]);
  ::close(result[0]);
  ::close(result[1]);
  EXPECT_EQ(total.bad, 0) << "of " << total.reads << " reads";
  EXPECT_GT(total.reads, 1000) << "the readers hardly ran";
  EXPECT_TRUE(TemporaryDisplayFiles(work).empty());
}

}  // namespace
}  // namespace zelkam::e2e
