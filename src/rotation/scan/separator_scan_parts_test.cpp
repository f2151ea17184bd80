// A file scanned in parts that begin just past a LF, each part by its own scanner, and the
// parts' maps joined: the joined map against the plain reading of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/separator_scan.h"
#include "rotation/scan/separator_scan_parts_check.h"
#include "testing/fake_files.h"
#include "testing/plain_line_rules.h"

namespace zelkam::scan_check {
namespace {

using Kernel = SeparatorScanner::Kernel;

// In which order the parts' maps are joined: each onto the ones before, or the later ones
// first (the third onto the second, then that onto the first).
enum class Order { kForward, kBackward };

// The joined map of `bytes` split at `starts` (0 first, then offsets just past a LF), each part
// fed in pieces of at most `piece` bytes; nullopt for a line over the limit. As the program
// reads a file in parts: all of them at once, a part after one whose data a byte 26 ended not
// counting (its failure neither: the first failure that counts is the file's), and every part
// up to the first failure joined, Append leaving out what follows the end of the data.
std::optional<QuoteFileMap> ScanInParts(const std::string& bytes, std::vector<std::size_t> starts,
                                        Kernel kernel, std::size_t piece, Order order) {
  starts.push_back(bytes.size());
  std::vector<SeparatorScanner> parts;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    SeparatorScanner part(kernel, starts[k]);
    try {
      bool more = true;
      for (std::size_t at = starts[k]; more && at < starts[k + 1]; at += piece) {
        more = part.Feed(bytes.data() + at, std::min(piece, starts[k + 1] - at));
      }
      if (more && k + 2 == starts.size()) part.Finish();
      if (more && k + 2 < starts.size()) part.FinishPart();
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error(), ErrorNumber::kIllegalFunctionCall);
      const bool counts = std::none_of(parts.begin(), parts.end(),
                                       [](const SeparatorScanner& p) { return p.ended(); });
      if (counts) return std::nullopt;
      break;
    }
    parts.push_back(std::move(part));
  }
  if (order == Order::kForward) {
    for (std::size_t k = 1; k < parts.size(); ++k) parts[0].Append(parts[k]);
  } else {
    for (std::size_t k = parts.size() - 1; k > 0; --k) parts[k - 1].Append(parts[k]);
  }
  return parts[0].map();
}

// Everything the joined map must hold.
void ExpectJoinedMap(const std::optional<QuoteFileMap>& map, const testing::PlainCount& plain) {
  ASSERT_EQ(map.has_value(), !plain.long_line.has_value());
  if (!map) return;
  ASSERT_EQ(map->separators, plain.separators);
  ASSERT_EQ(map->first_long_quote, plain.first_long_quote);
  ASSERT_LE(map->checkpoints.size(), SeparatorScanner::kMaxCheckpoints);
  Checkpoint before;
  for (const Checkpoint& checkpoint : map->checkpoints) {
    ASSERT_GT(checkpoint.separators, before.separators);
    ASSERT_GT(checkpoint.offset, before.offset);
    ASSERT_LE(checkpoint.separators, plain.separators);
    ASSERT_EQ(checkpoint.offset,
              plain.line_after_separator[static_cast<std::size_t>(checkpoint.separators - 1)])
        << "the checkpoint after separator " << checkpoint.separators;
    before = checkpoint;
  }
}

// What the plain reading gives for a quote (nullopt for a text that grows past the limit),
// worked out once for all the splits of a text.
class PlainQuotes {
 public:
  explicit PlainQuotes(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  const std::optional<std::string>& Of(std::int32_t index) {
    auto found = texts_.find(index);
    if (found == texts_.end())
      found = texts_.emplace(index, testing::PlainQuote(lines_, index)).first;
    return found->second;
  }

 private:
  std::vector<std::string> lines_;
  std::map<std::int32_t, std::optional<std::string>> texts_;
};

// The quotes extracted through the map, every one when `all`, else a sample.
void ExpectQuotes(const std::string& bytes, QuoteFileMap map, PlainQuotes& quotes, bool all,
                  std::mt19937& rng) {
  testing::FakeFiles files;
  files.Put("Q", bytes);
  map.stamp = files.OpenForReading("Q")->Stamp();
  std::vector<std::int32_t> indices;
  if (all) {
    for (std::int32_t index = -1; index <= map.separators + 2; ++index) indices.push_back(index);
  } else {
    indices = {-1, 0, 1, map.separators, map.separators + 1, map.separators + 2};
    std::uniform_int_distribution<std::int32_t> some(1, std::max(1, map.separators));
    for (int n = 0; n < 4; ++n) indices.push_back(some(rng));
  }
  for (const std::int32_t index : indices) {
    std::optional<std::string> text;
    try {
      text = QuoteTextOf(files, "Q", index, map);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error(), ErrorNumber::kIllegalFunctionCall);
    }
    ASSERT_EQ(text, quotes.Of(index)) << "quote " << index;
  }
}

// Both kernels (and, for three parts, both orders of joining) against the plain reading; the
// quotes through the map once.
void CheckSplit(const std::string& bytes, const std::vector<std::size_t>& starts, std::size_t piece,
                const testing::PlainCount& plain, std::optional<PlainQuotes>& quotes,
                bool all_quotes, std::mt19937& rng) {
  SCOPED_TRACE(::testing::Message()
               << "parts from " << ::testing::PrintToString(starts) << ", pieces of " << piece);
  std::optional<QuoteFileMap> first;
  for (const Kernel kernel : {Kernel::kBaseline, Kernel::kAvx2}) {
    for (const Order order : {Order::kForward, Order::kBackward}) {
      if (order == Order::kBackward && starts.size() < 3) continue;  // the same join
      const auto map = ScanInParts(bytes, starts, kernel, piece, order);
      ExpectJoinedMap(map, plain);
      if (::testing::Test::HasFatalFailure()) return;
      if (!first) first = map;
    }
  }
  if (first && quotes) ExpectQuotes(bytes, *first, *quotes, all_quotes, rng);
}

}  // namespace

void CheckPartsAgainstPlain(const std::string& bytes, std::mt19937& rng) {
  const auto plain = testing::CountPlainly(bytes, SeparatorScanner::kMaxCheckpoints);
  const auto lines = testing::PlainLines(bytes);
  std::optional<PlainQuotes> quotes;
  if (lines) quotes.emplace(*lines);
  std::vector<std::size_t> lf_ends;  // every offset just past a LF, inside the file
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\n') lf_ends.push_back(i + 1);
  }
  if (lf_ends.empty()) return;
  // A small text is split at every LF and every quote extracted; a larger one at a sample.
  const bool small = bytes.size() <= 2000;
  std::uniform_int_distribution<std::size_t> pick(0, lf_ends.size() - 1);
  std::uniform_int_distribution<std::size_t> piece(1, 300);
  for (std::size_t n = 0; n < (small ? lf_ends.size() : 12); ++n) {
    const std::size_t at = small ? lf_ends[n] : lf_ends[pick(rng)];
    CheckSplit(bytes, {0, at}, bytes.size(), plain, quotes, small, rng);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int n = 0; n < (small ? 8 : 4); ++n) {
    std::size_t a = lf_ends[pick(rng)];
    std::size_t b = lf_ends[pick(rng)];
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    CheckSplit(bytes, {0, a, b}, piece(rng), plain, quotes, small, rng);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

namespace {

// Text of many short quotes, `dense_share` of them (in thousandths) packed into the first tenth
// of the file and the rest spread over the remaining nine tenths with longer texts: parts of
// the same size then hold very different numbers of separators.
std::string ManyQuotes(int quotes, int dense_share) {
  std::string out;
  const int dense = quotes / 1000 * dense_share;
  for (int q = 1; q <= quotes; ++q) {
    out += "q" + std::to_string(q) + (q > dense ? std::string(60, 'w') : "") + "\n!\n";
  }
  return out;
}

TEST(SeparatorScanParts, CheckpointsStayDenseAcrossJoins) {
  std::mt19937 rng(17);
  for (const int dense_share : {0, 900, 999}) {
    const std::string bytes = ManyQuotes(150000, dense_share);
    const auto plain = testing::CountPlainly(bytes, SeparatorScanner::kMaxCheckpoints);
    const std::int64_t bound = 4 * plain.stride;
    std::uniform_int_distribution<std::size_t> anywhere(1, bytes.size() - 1);
    for (int round = 0; round < 24; ++round) {
      std::vector<std::size_t> starts{0};
      for (int k = 1 + round % 3; k > 0; --k) {
        const std::size_t lf = bytes.find('\n', anywhere(rng));
        if (lf + 1 < bytes.size()) starts.push_back(lf + 1);
      }
      std::sort(starts.begin(), starts.end());
      starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
      SCOPED_TRACE(::testing::PrintToString(starts));
      const auto map = ScanInParts(bytes, starts, Kernel::kAvx2, SeparatorScanner::kReadSize,
                                   round % 2 == 0 ? Order::kForward : Order::kBackward);
      ExpectJoinedMap(map, plain);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      // From the start to the first, between neighbours, from the last to the last quote.
      std::int64_t before = 0;
      for (const Checkpoint& checkpoint : map->checkpoints) {
        ASSERT_LE(checkpoint.separators - before, bound) << "after separator " << before;
        before = checkpoint.separators;
      }
      ASSERT_LE(map->separators - before, bound);
      ASSERT_GE(map->checkpoints.size(), SeparatorScanner::kMaxCheckpoints / 4);
    }
  }
}

}  // namespace
}  // namespace zelkam::scan_check
