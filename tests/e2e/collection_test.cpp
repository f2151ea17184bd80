// Collections as people hand them over: a pipe (as `zelkam <(iconv ...) TODAY` gives), a FIFO,
// and a file that another program writes over while runs go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace zelkam::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSample = fs::path(ZELKAM_EXAMPLES) / "QUOTES.TXT";
constexpr int kRuns = 5;

Options Keys() {
  Options keys;
  keys.terminal = keys.press_keys = true;  // a key ends any pause
  return keys;
}

// Writes `bytes` into the write end and closes it, as a process substitution's writer does.
void Feed(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The files a run leaves, for comparing runs.
std::string Results(const fs::path& dir) {
  return ReadFile(dir / "zelkam.inf") + "|" + ReadFile(dir / "TODAY.ASC") + "|" +
         ReadFile(dir / "TODAY.ANS");
}

class Collections : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = ReadFile(kSample);
    fs::create_directories(regular);
    fs::create_directories(other);
    WriteFile(regular / "QUOTES.TXT", bytes);
  }
  std::string RunRegular() {
    const Outcome r = RunZelkam(regular, {"QUOTES.TXT", "TODAY", "BCYAN", "-", "NS"}, Keys());
    EXPECT_EQ(r.status, 0) << r.err;
    return Results(regular);
  }
  TempDir dir;
  fs::path regular = dir.path() / "regular";
  fs::path other = dir.path() / "other";
  std::string bytes;
};

TEST_F(Collections, APipeGivesTheFilesOfARegularFile) {
  for (int run = 0; run < kRuns; ++run) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[0], F_SETFD, 0);  // only the read end reaches the program, as /dev/fd/N
    std::thread writer(Feed, ends[1], bytes);
    const Outcome r = RunZelkam(
        other, {"/dev/fd/" + std::to_string(ends[0]), "TODAY", "BCYAN", "-", "NS"}, Keys());
    ::close(ends[0]);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Results(other), RunRegular()) << "run " << run;
  }
}

TEST_F(Collections, AFifoGivesTheFilesOfARegularFile) {
  const fs::path fifo = other / "QUOTES.FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (int run = 0; run < kRuns; ++run) {
    std::thread writer([&] {
      // Waits for the program to open the FIFO, for at most ten seconds.
      for (int tries = 0; tries < 1000; ++tries) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          ::fcntl(fd, F_SETFL, 0);
          Feed(fd, bytes);
          return;
        }
        std::this_thread::sleep_for(10ms);
      }
    });
    const Outcome r = RunZelkam(other, {"QUOTES.FIFO", "TODAY", "BCYAN", "-", "NS"}, Keys());
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Results(other), RunRegular()) << "run " << run;
  }
}

// Two collections of different lengths, each quote telling which collection it is from.
std::string Collection(const char* tag, int quotes) {
  std::string text;
  for (int q = 1; q <= quotes; ++q) {
    text += std::string(tag) + " quote " + std::to_string(q) + " " + std::string(q * 7, '*') +
            "\r\n!\r\n";
  }
  return text;
}

TEST(Rewrites, ACollectionReplacedDuringTheRunsNeverGivesAWrongQuote) {
  TempDir dir;
  constexpr int kLong = 9;
  constexpr int kShort = 3;
  const std::string long_one = Collection("long", kLong);
  const std::string short_one = Collection("short", kShort);
  WriteFile(dir.path() / "QUOTES.TXT", long_one);

  // Another program saves a new version every millisecond, the way editors do: written beside
  // it, then renamed over it.
  std::atomic<bool> stop{false};
  std::thread editor([&] {
    for (int i = 0; !stop; ++i) {
      WriteFile(dir.path() / "QUOTES.NEW", i % 2 ? long_one : short_one);
      fs::rename(dir.path() / "QUOTES.NEW", dir.path() / "QUOTES.TXT");
      std::this_thread::sleep_for(1ms);
    }
  });
  for (int run = 0; run < 40; ++run) {
    const Outcome r = RunZelkam(dir.path(), {"QUOTES.TXT", "TODAY", "-", "NS"}, Keys());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string asc = ReadFile(dir.path() / "TODAY.ASC");
    // The quote at the stored index of whichever collection it came from; in the short one, an
    // index past its end starts the rotation again.
    const int index = std::stoi(ReadFile(dir.path() / "zelkam.inf"));
    std::set<std::string> right;
    for (const auto& [tag, quotes] : {std::pair{"long", kLong}, std::pair{"short", kShort}}) {
      const int q = index <= quotes ? index : 1;
      right.insert((q == 1 ? "" : "\r\n") + std::string("\r\n") + tag + " quote " +
                   std::to_string(q) + " " + std::string(q * 7, '*') + "\r\n");
    }
    EXPECT_EQ(right.count(asc), 1u) << "run " << run << " index " << index << ": " << asc;
  }
  stop = true;
  editor.join();
}

}  // namespace
}  // namespace zelkam::e2e
