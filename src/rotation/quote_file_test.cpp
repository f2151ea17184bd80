#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/failure.h"
#include "platform/scratch_space.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "rotation/scan/separator_scan.h"
#include "testing/failure_of.h"
#include "testing/fake_files.h"
#include "text/line_rules.h"

namespace zelkam {
namespace {

TEST(QuoteFile, SeparatorsAreExactlyBangOrEmpty) {
  EXPECT_TRUE(IsSeparatorLine(""));
  EXPECT_TRUE(IsSeparatorLine("!"));
  for (const char* text : {" ", "! ", "!!", " !", "\t", "A"}) EXPECT_FALSE(IsSeparatorLine(text));
}

TEST(QuoteFile, CountsSeparatorLines) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"A\r\nB\r\n", 0},
      {"A\r\n!\r\nB\r\n!\r\n", 2},
      {"A\r\n\r\nB\r\n", 1},
      {" \r\n! \r\n!!\r\n", 0},
      {"A\r\n\r\n", 1},                 // the empty last line counts
      {"A\r\n!\r\n\x1a!\r\n!\r\n", 1},  // byte 26 ends the count
      {"A\n!\nB\n!\n", 2},              // lone LF line ends
      {"!\r\n!\r\n!\r\n", 3},
  };
  for (const auto& [bytes, count] : cases) {
    testing::FakeFiles files;
    files.Put("Q", bytes);
    EXPECT_EQ(MapQuoteFile(files, "Q").separators, count) << bytes;
  }
}

using testing::FailureOf;

TEST(QuoteFile, LineOverTheTextLimitIsIllegalFunctionCallAndNamesTheLine) {
  const std::string long_line(40000, 'x');
  for (const bool pipe : {false, true}) {
    testing::FakeFiles files;
    const std::string bytes = "!\r\nA\nB\r" + long_line + "\r\n";  // line 4
    pipe ? files.PutPipe("Q", bytes) : files.Put("Q", bytes);
    const Failure f = FailureOf([&] { MapQuoteFile(files, "Q"); });
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
    EXPECT_EQ(f.file(), "Q");
    EXPECT_EQ(f.reason(), "line 4 is 40000 bytes long; at most 32767 are allowed") << pipe;
    EXPECT_EQ(f.kind(), FailureKind::kLineTooLong);
    // The line's number comes from what the count read, not from the name opened again.
    EXPECT_EQ(std::count(files.log().begin(), files.log().end(), "open-read Q"), 1) << pipe;
  }
}

TEST(QuoteFile, MoreSeparatorsThanA32BitCountHoldsIsOverflow) {
  SeparatorScanner scanner;
  scanner.map().separators = 2147483646;  // as if that many had been counted
  const Failure f = FailureOf([&] { scanner.Feed("!\r\n!\r\n", 6); });
  EXPECT_EQ(f.error(), ErrorNumber::kOverflow);
  EXPECT_EQ(f.reason(), "holds more than 2147483647 separator lines");
}

// A collection read from a pipe or a FIFO: read once, copied on the way, with the same quotes as
// the same bytes in a regular file.
TEST(QuoteFile, APipeGivesTheQuotesOfTheSameBytesInAFile) {
  std::string many;  // enough separators for checkpoints to be kept
  for (int q = 1; q <= 9000; ++q) many += "quote " + std::to_string(q) + "\r\n!\r\n";
  for (const std::string& bytes : {many, std::string("A\r\nB\r\n!\r\n\r\nC\n\x1a!\r\nD")}) {
    for (const std::int32_t index : {-4, 0, 1, 2, 3, 4097, 8999, 9000, 9001}) {
      testing::FakeFiles files;
      files.Put("F", bytes);
      files.PutPipe("P", bytes);
      files.SetReadChunk(4093);  // reads that end anywhere
      const QuoteFileMap file_map = MapQuoteFile(files, "F");
      const QuoteFileMap pipe_map = MapQuoteFile(files, "P");
      EXPECT_EQ(pipe_map.separators, file_map.separators);
      EXPECT_EQ(QuoteTextOf(files, "P", index, pipe_map), QuoteTextOf(files, "F", index, file_map))
          << index;
      const std::vector<std::string> log{"open-read F", "open-read P", "scratch"};
      EXPECT_EQ(files.log(), log);  // each is opened once
    }
  }
}

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr const char* kElsewhere =
    "set TMPDIR to a directory the run may write in, or give the collection as a regular file";
constexpr const char* kLarger =
    "set TMPDIR to a larger file system, or give the collection as a regular file";

// A copy that cannot be made, or cannot go on, fails the count: the failure names the collection,
// says where its copy goes and why that failed, and what to do instead.
struct CopyFailureCase {
  const char* what;
  void (*arrange)(testing::FakeFiles&);
  ErrorNumber error;
  const char* reason;
  const char* advice;
};

const CopyFailureCase kCopyFailures[] = {
    {"scratch file refused",
     [](testing::FakeFiles& files) {
       files.FailNext(testing::FileOp::kOpenForWriting, EACCES,
                      testing::FakeFiles::kScratchDirectory);
     },
     ErrorNumber::kPathFileAccessError,
     "is not a regular file, so it is copied to $TMPDIR (/tmp): Permission denied", kElsewhere},
    {"TMPDIR missing",
     [](testing::FakeFiles& files) {
       files.FailNext(testing::FileOp::kOpenForWriting, ENOENT,
                      testing::FakeFiles::kScratchDirectory, /*parent_exists=*/false);
     },
     ErrorNumber::kPathNotFound,
     "is not a regular file, so it is copied to $TMPDIR (/tmp): No such file or directory",
     kElsewhere},
    {"scratch write failed",
     [](testing::FakeFiles& files) {
       files.FailNext(testing::FileOp::kWrite, EDQUOT, testing::FakeFiles::kScratchDirectory);
     },
     ErrorNumber::kDiskFull,
     "is not a regular file, so it is copied to $TMPDIR (/tmp): Disk quota exceeded", kLarger},
    {"scratch file system nearly full",
     [](testing::FakeFiles& files) { files.SetScratchSpace(20 * kMiB, 10 * kMiB); },
     ErrorNumber::kDiskFull,
     "is not a regular file, so it is copied to $TMPDIR (/tmp): nearly full, less than 5 % of it "
     "would be left free",
     kLarger},
};

TEST(QuoteFile, ACopyThatCannotBeMadeFailsTheCountAndSaysWhatToDo) {
  for (const CopyFailureCase& c : kCopyFailures) {
    testing::FakeFiles files;
    // Like /dev/zero: one empty line that goes on (NULs are dropped), more than the space left.
    files.PutPipe("P", std::string(16 * kMiB, '\0'));
    c.arrange(files);
    const Failure f = FailureOf([&] { MapQuoteFile(files, "P"); });
    EXPECT_EQ(f.error(), c.error) << c.what;
    EXPECT_EQ(f.file(), "P") << c.what;
    EXPECT_EQ(f.reason(), c.reason) << c.what;
    EXPECT_EQ(f.advice(), c.advice) << c.what;
  }
}

// The copy stops before it takes the reserve, however long the collection goes on; one that
// fits is copied whole.
TEST(QuoteFile, ACopyLeavesTheReserveOfItsFileSystemFree) {
  testing::FakeFiles files;
  files.SetScratchSpace(20 * kMiB, 10 * kMiB);
  files.PutPipe("P", std::string(16 * kMiB, '\0'));
  EXPECT_EQ(FailureOf([&] { MapQuoteFile(files, "P"); }).error(), ErrorNumber::kDiskFull);
  EXPECT_GE(files.scratch_space()->available, 20 * kMiB * kScratchReservePercent / 100);

  testing::FakeFiles fits;
  fits.SetScratchSpace(20 * kMiB, 10 * kMiB);
  std::string collection;
  while (collection.size() < 8 * kMiB) collection += "a quote\r\n!\r\n";
  fits.PutPipe("P", collection);
  fits.Put("F", collection);
  const QuoteFileMap map = MapQuoteFile(fits, "P");
  EXPECT_EQ(map.separators, static_cast<std::int32_t>(collection.size() / 12));
  EXPECT_EQ(QuoteTextOf(fits, "P", map.separators, map),
            QuoteTextOf(fits, "F", map.separators, MapQuoteFile(fits, "F")));
  EXPECT_EQ(fits.scratch_space()->available, 10 * kMiB - collection.size());
  EXPECT_LE(fits.scratch_space_looks(), 4);  // every few MiB, not every write
}

constexpr const char* kOld = "a1\r\n!\r\na2\r\n!\r\na3\r\n!\r\na4\r\n!\r\na5\r\n!\r\n";
constexpr const char* kNewLonger = "bb1\r\n!\r\nbb2\r\n!\r\nbb3\r\n!\r\nbb4\r\n!\r\n!\r\n!\r\n";
constexpr const char* kNewShorter = "c1\r\n!\r\nc2\r\n!\r\n";

// Another program writes the collection over while the run reads it: never a quote made of two
// states of the file, nor one counted in one state and taken from another.
TEST(QuoteFile, ACollectionRewrittenWhileCountedIsCountedAgain) {
  testing::FakeFiles files;
  files.Put("Q", kOld);
  files.SetReadChunk(8);
  files.RewriteAtRead("Q", 2, kNewShorter);  // in the middle of the count
  const QuoteFileMap map = MapQuoteFile(files, "Q");
  EXPECT_EQ(map.separators, 2);
  EXPECT_EQ(QuoteTextOf(files, "Q", 2, map), "\r\n\r\nc2");
}

TEST(QuoteFile, ACollectionRewrittenAfterTheCountIsTakenAsItNowStands) {
  const struct {
    const char* now;
    int rewrite_at_read;  // of the extraction; 0 for before it opens the file
    const char* quote;
  } cases[] = {
      {kNewLonger, 0, "\r\n\r\nbb4"},  // quote 4 is there
      {kNewLonger, 1, "\r\n\r\nbb4"},  // rewritten while it is read
      {kNewShorter, 0, "\r\nc1"},      // quote 4 is not: the rotation starts again
      {kNewShorter, 1, "\r\nc1"},
  };
  for (const auto& c : cases) {
    testing::FakeFiles files;
    files.Put("Q", kOld);
    const QuoteFileMap map = MapQuoteFile(files, "Q");
    if (c.rewrite_at_read == 0) {
      files.Put("Q", c.now);
    } else {
      files.RewriteAtRead("Q", c.rewrite_at_read, c.now);
    }
    EXPECT_EQ(QuoteTextOf(files, "Q", 4, map), c.quote) << c.now << c.rewrite_at_read;
  }
}

// Changed at every read after the count: the run gives up once the count and the extraction
// together have read the file whole three times.
TEST(QuoteFile, ACollectionThatKeepsChangingIsHeldByAnotherProgram) {
  testing::FakeFiles files;
  files.Put("Q", kOld);
  const QuoteFileMap map = MapQuoteFile(files, "Q");
  for (int read = 1; read <= 30; ++read)
    files.RewriteAtRead("Q", read, read % 2 ? kNewShorter : kOld);
  const Failure f = FailureOf([&] { QuoteTextOf(files, "Q", 4, map); });
  EXPECT_EQ(f.error(), ErrorNumber::kPermissionDenied);
  EXPECT_EQ(f.file(), "Q");
  EXPECT_EQ(f.reason(), "changed while it was being read (another program is writing it)");
  EXPECT_EQ(std::count(files.log().begin(), files.log().end(), "open-read Q"), kReadAttempts);
}

}  // namespace
}  // namespace zelkam
