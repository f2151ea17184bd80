// The counting pass in parts against the same pass over the whole file: the same map, the same
// quotes, the same failures. The fake processors run the parts one after another, the last
// first, so that a part that relied on the one before it having been read would fail.
#include "rotation/scan/quote_file_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/fake_files.h"
#include "testing/fake_processors.h"

namespace zelkam {
namespace {

using testing::FakeFiles;
using testing::FakeProcessors;
using testing::FileOp;

// Small parts, so that a collection of a few hundred KiB is split; the window is 64 KiB.
constexpr std::uint64_t kPartSize = 64 * 1024;
constexpr std::size_t kCollectionSize = 600 * 1024;

enum class Shape { kCrLf, kLf, kMixed, kUtf16, kCrOnly };

// A collection of about `size` bytes: quotes of a few lines of words, ended by "!" or an empty
// line, in the line ends of `shape` (the line end changing every few lines for kMixed, and a
// NUL after every byte for kUtf16).
std::string Collection(Shape shape, std::size_t size, unsigned seed = 1) {
  static const char* const kWords[] = {"the", "old", "modem", "sings", "of", "quiet", "boards"};
  std::mt19937 random(seed);
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    const bool separator = random() % 5 == 0;
    std::string words = separator ? (random() % 2 ? "!" : "") : "";
    for (unsigned w = separator ? 0 : random() % 9 + 1; w > 0; --w) {
      words += std::string(kWords[random() % 7]) + (w > 1 ? " " : "");
    }
    const bool crlf = shape == Shape::kCrLf || shape == Shape::kUtf16 ||
                      (shape == Shape::kMixed && line / 3 % 2 == 0);
    text += words + (shape == Shape::kCrOnly ? "\r" : crlf ? "\r\n" : "\n");
  }
  if (shape != Shape::kUtf16) return text;
  std::string wide;
  for (const char c : text) wide += std::string{c, '\0'};
  return wide;
}

// The failure that `work` raises, or nullopt.
template <typename Work>
std::optional<Failure> FailureOf(Work work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

void ExpectSameFailure(const std::optional<Failure>& parted, const std::optional<Failure>& whole) {
  ASSERT_EQ(parted.has_value(), whole.has_value());
  if (!whole) return;
  EXPECT_EQ(parted->error(), whole->error());
  EXPECT_EQ(parted->reason(), whole->reason());
  EXPECT_EQ(parted->file(), whole->file());
}

// What a count of "Q" gave: the map's numbers, a few quotes taken through it, or the failure.
struct Result {
  std::optional<Failure> failure;
  std::int32_t separators = 0;
  std::int64_t first_long_quote = 0;
  std::vector<std::string> quotes;  // or the failure's reason, for a quote that fails
  std::vector<std::size_t> calls;   // the tasks of each RunTogether
  std::vector<std::string> log;
};

struct Setup {
  int available = 4;  // 0: counted whole, without processors
  std::size_t read_chunk = std::size_t{1} << 20;
  std::function<void(FakeFiles&)> arrange = nullptr;  // faults and rewrites
};

Result Count(const std::string& bytes, const Setup& setup) {
  FakeFiles files;
  files.Put("Q", bytes);
  files.SetReadChunk(setup.read_chunk);
  if (setup.arrange) setup.arrange(files);
  FakeProcessors processors(setup.available);
  const PartedReading parted{setup.available > 0 ? &processors : nullptr, kPartSize};
  Result result;
  QuoteFileMap map;
  result.failure = FailureOf([&] { map = MapQuoteFile(files, "Q", parted); });
  result.calls = processors.calls();
  if (result.failure) return result;
  result.separators = map.separators;
  result.first_long_quote = map.first_long_quote;
  const std::int32_t n = map.separators;
  for (const std::int32_t index : {1, 2, 3, n / 3, n / 2, n - 1, n, n + 1}) {
    std::string quote;
    if (auto f = FailureOf([&] { quote = QuoteTextOf(files, "Q", index, map); })) {
      quote = f->reason();
    }
    result.quotes.push_back(quote);
  }
  result.log = files.log();
  return result;
}

void ExpectSame(const Result& parted, const Result& whole) {
  ExpectSameFailure(parted.failure, whole.failure);
  EXPECT_EQ(parted.separators, whole.separators);
  EXPECT_EQ(parted.first_long_quote, whole.first_long_quote);
  EXPECT_EQ(parted.quotes, whole.quotes);
}

TEST(QuoteFileParts, PartsGiveTheMapAndQuotesOfTheWholeFile) {
  const struct {
    Shape shape;
    const char* name;
  } shapes[] = {{Shape::kCrLf, "CR LF"},
                {Shape::kLf, "LF"},
                {Shape::kMixed, "mixed"},
                {Shape::kUtf16, "UTF-16"}};
  for (const auto& [shape, name] : shapes) {
    const std::string bytes = Collection(shape, kCollectionSize);
    const Result whole = Count(bytes, {.available = 0});
    ASSERT_FALSE(whole.failure) << name;
    ASSERT_GT(whole.separators, 1000) << name;
    for (const int available : {2, 3, 4, 8}) {
      for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{4093}}) {
        SCOPED_TRACE(std::string(name) + ", " + std::to_string(available) +
                     " processors, reads of " + std::to_string(chunk));
        const Result parted = Count(bytes, {.available = available, .read_chunk = chunk});
        ExpectSame(parted, whole);
        EXPECT_EQ(parted.calls, std::vector<std::size_t>{std::size_t(std::min(available, 4))});
        EXPECT_EQ(parted.log, std::vector<std::string>{"open-read Q"}) << "one open for both";
      }
    }
  }
}

// Every quote of a collection counted in four parts, taken through the joined checkpoints.
TEST(QuoteFileParts, EveryQuoteIsTakenThroughTheJoinedMap) {
  const std::string bytes = Collection(Shape::kMixed, kCollectionSize);
  const auto quotes = [&](bool parted) {
    FakeFiles files;
    files.Put("Q", bytes);
    FakeProcessors processors(4);
    const QuoteFileMap map = MapQuoteFile(files, "Q", {parted ? &processors : nullptr, kPartSize});
    std::vector<std::string> all;
    for (std::int32_t index = 1; index <= map.separators + 1; ++index) {
      all.push_back(QuoteTextOf(files, "Q", index, map));
    }
    EXPECT_EQ(processors.calls().size(), parted ? 1u : 0u);
    return all;
  };
  EXPECT_TRUE(quotes(true) == quotes(false));
}

// A quote over the text limit whose lines lie on both sides of a split, neither side over it.
TEST(QuoteFileParts, AQuoteOverTheLimitAcrossASplitIsFound) {
  std::string bytes = Collection(Shape::kLf, kCollectionSize / 4 - 20000);
  for (int line = 0; line < 40; ++line) bytes += std::string(999, 'a') + "\n";
  bytes += "!\n" + Collection(Shape::kCrLf, kCollectionSize * 3 / 4, 2);
  const Result whole = Count(bytes, {.available = 0});
  ASSERT_NE(whole.first_long_quote, 0);
  const Result parted = Count(bytes, {.available = 4});
  ExpectSame(parted, whole);
  EXPECT_EQ(parted.calls, std::vector<std::size_t>{4});
}

TEST(QuoteFileParts, AFileWithoutLfsStaysWhole) {
  const std::string bytes = Collection(Shape::kCrOnly, kCollectionSize);
  const Result parted = Count(bytes, {.available = 4});
  ExpectSame(parted, Count(bytes, {.available = 0}));
  EXPECT_EQ(parted.calls, std::vector<std::size_t>{1}) << "no split point: one part";
}

TEST(QuoteFileParts, ASmallFileOrOneProcessorIsReadWhole) {
  const std::string small = Collection(Shape::kCrLf, 2 * kPartSize - 100);
  EXPECT_TRUE(Count(small, {.available = 4}).calls.empty());
  const std::string large = Collection(Shape::kCrLf, kCollectionSize);
  EXPECT_TRUE(Count(large, {.available = 1}).calls.empty());
  EXPECT_EQ(Count(large, {.available = 4}).calls, std::vector<std::size_t>{4});
}

// A file written a moment ago may still be being written over in place by one write call, which
// stamps it only as it begins: parts read ahead of such a writer would mix old and new bytes.
TEST(QuoteFileParts, AFileChangedLatelyIsReadWhole) {
  const std::string bytes = Collection(Shape::kLf, kCollectionSize);
  const struct {
    std::int64_t since_change;
    std::vector<std::size_t> calls;
  } cases[] = {{0, {}}, {kSettledNs - 1, {}}, {kSettledNs, {4}}, {-kSettledNs, {}}};
  for (const auto& [since_change, calls] : cases) {
    const Result parted = Count(bytes, {.available = 4, .arrange = [&](FakeFiles& f) {
                                          const auto changed = f.OpenForReading("Q")->Stamp();
                                          f.SetStampTimeNow(changed->modified_ns + since_change);
                                        }});
    EXPECT_EQ(parted.calls, calls) << since_change << " ns after the change";
    ExpectSame(parted, Count(bytes, {.available = 0}));
  }
}

// The reads of a count in four parts: the three windows of the split points, then the parts'
// reads, the last part's first; so after kWindows reads, the next one is the last part's.
constexpr int kWindows = 3;

void FailRead(FakeFiles& files, int pass) { files.FailNext(FileOp::kRead, EIO, "Q", true, pass); }

// A byte 26 ends the data: what lies behind it, a long line or a device that fails, is never
// looked at, in a part of its own as in the whole file.
TEST(QuoteFileParts, NothingBehindAByte26Counts) {
  std::string bytes = Collection(Shape::kCrLf, kCollectionSize / 3);
  bytes += "\x1a" + Collection(Shape::kCrLf, kCollectionSize / 3, 2);
  bytes += std::string(40000, 'x') + "\r\n" + Collection(Shape::kCrLf, kCollectionSize / 3, 3);
  const Result whole = Count(bytes, {.available = 0});
  ASSERT_FALSE(whole.failure);
  const Result parted = Count(bytes, {.available = 4, .arrange = [](FakeFiles& files) {
                                        FailRead(files, kWindows);  // the last part's first read
                                      }});
  ExpectSame(parted, whole);
  EXPECT_EQ(parted.calls, std::vector<std::size_t>{4});
}

// A long line in any part fails as in the whole file, with its line's number, and so before the
// failure of a later part (here the last part's first read).
TEST(QuoteFileParts, ALongLineInAnyPartFailsWithItsNumber) {
  const struct {
    std::size_t before;
    bool later_failure;
  } cases[] = {{kCollectionSize / 8, false},
               {kCollectionSize / 8, true},
               {kCollectionSize * 3 / 8, false},
               {kCollectionSize * 5 / 8, true},
               {kCollectionSize * 7 / 8, false}};
  for (const auto& [before, later_failure] : cases) {
    std::string bytes = Collection(Shape::kLf, before);
    bytes += std::string(40000, 'x') + "\n" + Collection(Shape::kLf, kCollectionSize - before, 2);
    const Result whole = Count(bytes, {.available = 0});
    ASSERT_TRUE(whole.failure);
    EXPECT_EQ(whole.failure->error(), ErrorNumber::kIllegalFunctionCall);
    const Result parted = Count(bytes, {.available = 4, .arrange = [&](FakeFiles& f) {
                                          if (later_failure) FailRead(f, kWindows);
                                        }});
    ExpectSame(parted, whole);
    EXPECT_EQ(parted.calls, std::vector<std::size_t>{4}) << before;
  }
}

// A part that cannot be read fails the count as the whole file's reading would, wherever the
// part lies; a byte 26 only after it changes nothing.
TEST(QuoteFileParts, AReadFailureInAPartFailsTheCount) {
  std::string bytes = Collection(Shape::kCrLf, kCollectionSize);
  const std::optional<Failure> whole =
      Count(bytes, {.available = 0, .arrange = [](FakeFiles& f) { FailRead(f, 2); }}).failure;
  ASSERT_TRUE(whole);
  bytes[bytes.size() - 100] = '\x1a';  // in the last part
  for (int pass = kWindows; pass < kWindows + 8; ++pass) {
    const Result parted =
        Count(bytes, {.available = 4, .arrange = [&](FakeFiles& f) { FailRead(f, pass); }});
    ExpectSameFailure(parted.failure, whole);
  }
}

// A window that cannot be read leaves its split point out: the part before reads those bytes,
// and meets the failure again there when it lasts.
TEST(QuoteFileParts, AWindowThatCannotBeReadIsLeftToThePartBefore) {
  const std::string bytes = Collection(Shape::kCrLf, kCollectionSize);
  const Result whole = Count(bytes, {.available = 0});
  const Result parted =
      Count(bytes, {.available = 4, .arrange = [](FakeFiles& f) { FailRead(f, 1); }});
  ExpectSame(parted, whole);
  EXPECT_EQ(parted.calls, std::vector<std::size_t>{3});
}

// Another program writes the file over between the parts' reads: the count starts again, and
// takes the file as it now stands, whether it grew or shrank under a part.
TEST(QuoteFileParts, AFileRewrittenBetweenPartsIsCountedAgain) {
  const std::string old_bytes = Collection(Shape::kCrLf, kCollectionSize);
  for (const std::size_t new_size : {kCollectionSize / 2, kCollectionSize * 2}) {
    const std::string new_bytes = Collection(Shape::kLf, new_size, 7);
    const Result whole = Count(new_bytes, {.available = 0});
    for (const int read : {kWindows + 1, kWindows + 3, kWindows + 5}) {
      SCOPED_TRACE(std::to_string(new_size) + " bytes at read " + std::to_string(read));
      const Result parted = Count(old_bytes, {.available = 4, .arrange = [&](FakeFiles& f) {
                                                f.RewriteAtRead("Q", read, new_bytes);
                                              }});
      ExpectSame(parted, whole);
      EXPECT_EQ(parted.log, (std::vector<std::string>{"open-read Q", "open-read Q"}));
    }
  }
}

}  // namespace
}  // namespace zelkam
