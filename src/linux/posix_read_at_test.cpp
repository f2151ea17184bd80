// Reading at an offset: the counting pass reads the parts of one open file from several threads
// at once, and the extraction then reads the same file on from where it seeks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "linux/posix_files.h"
#include "linux/posix_files_fixture.h"

namespace zelkam {
namespace {

// Bytes that differ from their neighbours, so that a read from a wrong offset shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// What ReadAt gives from `offset` on, up to `size` bytes, read until it gives no more.
std::string ReadAtAll(InputFile& file, std::uint64_t offset, std::size_t size) {
  std::string got(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const std::size_t n = file.ReadAt(offset + done, got.data() + done, size - done);
    if (n == 0) break;
    done += n;
  }
  got.resize(done);
  return got;
}

class ReadAtTest : public PosixFilesTest {};

TEST_F(ReadAtTest, ReadAtLeavesThePositionOfRead) {
  const std::string bytes = Pattern(5000);
  Write("q.txt", bytes);
  const auto file = files_.OpenForReading("q.txt");
  char buffer[8];
  ASSERT_EQ(file->Read(buffer, 4), 4u);
  EXPECT_EQ(ReadAtAll(*file, 3000, 100), bytes.substr(3000, 100));
  EXPECT_EQ(ReadAtAll(*file, 4990, 100), bytes.substr(4990)) << "short at the end";
  EXPECT_EQ(ReadAtAll(*file, 5000, 100), "");
  EXPECT_EQ(ReadAtAll(*file, std::uint64_t{1} << 40, 100), "") << "far past the end";
  ASSERT_EQ(file->Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), bytes.substr(4, 4)) << "Read goes on where it was";
}

// After a ReadAt the stamp is asked afresh: the count compares it after its parts are read.
TEST_F(ReadAtTest, AStampAfterReadAtSeesAChange) {
  Write("q.txt", "one");
  const auto file = files_.OpenForReading("q.txt");
  char buffer[4];
  EXPECT_EQ(file->ReadAt(1, buffer, sizeof buffer), 2u);
  Write("q.txt", "one more");
  const auto stamp = file->Stamp();
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, 8u);
}

TEST_F(ReadAtTest, ThreadsReadAtOnceFromOneFile) {
  constexpr std::size_t kPiece = 64 * 1024;
  constexpr int kThreads = 4;
  const std::string bytes = Pattern(kThreads * 16 * kPiece + 123);
  Write("q.txt", bytes);
  const auto file = files_.OpenForReading("q.txt");
  std::vector<std::string> read(kThreads);
  std::vector<std::thread> threads;
  // Thread t reads the pieces t, t + kThreads, ...: their reads interleave over the whole file.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t at = t * kPiece; at < bytes.size(); at += kThreads * kPiece) {
        read[t] += ReadAtAll(*file, at, kPiece);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    std::string expected;
    for (std::size_t at = t * kPiece; at < bytes.size(); at += kThreads * kPiece) {
      expected += bytes.substr(at, kPiece);
    }
    EXPECT_TRUE(read[t] == expected) << "thread " << t;
  }
}

TEST_F(ReadAtTest, TheScratchFileReadsAtAnOffset) {
  const auto scratch = files_.CreateScratchFile();
  scratch->Write("abcdefgh");
  EXPECT_EQ(ReadAtAll(*scratch, 2, 3), "cde");
  EXPECT_EQ(ReadAtAll(*scratch, 6, 10), "gh");
  char buffer[4];
  EXPECT_EQ(scratch->Read(buffer, sizeof buffer), 0u) << "still at the end the writes left";
}

TEST_F(ReadAtTest, APipeCannotBeReadAtAnOffset) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abc", 3), 3);
  const auto file = files_.OpenForReading("/dev/fd/" + std::to_string(ends[0]));
  char buffer[4];
  EXPECT_EQ(ErrorOf([&] { file->ReadAt(0, buffer, sizeof buffer); }), ErrorNumber::kDeviceIoError);
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u) << "nothing was taken from the pipe";
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace zelkam
