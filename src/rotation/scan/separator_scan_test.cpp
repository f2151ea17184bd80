// The fast line handling (the counting pass, the buffered line reader, the extraction from a
// checkpoint) against a plain byte-at-a-time reading of the same rules, over many random buffers.
#include "rotation/scan/separator_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/fake_files.h"
#include "testing/plain_line_rules.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

using testing::PlainLines;
using testing::PlainQuote;
using testing::PlainSeparator;

// Random bytes: `dense` mixes line controls, "!" and text evenly; otherwise mostly text.
std::string RandomBytes(std::mt19937& rng, std::size_t size, bool dense) {
  static const std::string kDense = std::string("\r\n\r\n\0\x1a!!a b\t", 12);
  std::string out(size, 'x');
  std::uniform_int_distribution<int> any(0, 255);
  std::uniform_int_distribution<int> pick(0, 999);
  for (char& c : out) {
    const int r = pick(rng);
    if (dense) {
      c = kDense[static_cast<std::size_t>(r) % kDense.size()];
      if (r < 3) c = '\x1a';
    } else if (r < 40) {
      c = r < 20 ? '\r' : '\n';
      if (r < 12) c = '!';
    } else if (r < 42) {
      c = r == 40 ? '\0' : '\x1a';
      if (pick(rng) < 900) c = '\0';  // 26 ends everything: keep it rarer
    } else if (r < 45) {
      c = static_cast<char>(any(rng));
    } else {
      c = static_cast<char>('a' + r % 26);
    }
  }
  return out;
}

// Short LF lines: mostly LF, "!" and single letters, with now and then a CR, a NUL or a tab,
// rarely a byte 26. Nearly every line is short enough to be a separator.
std::string LfDenseBytes(std::mt19937& rng, std::size_t size) {
  static const std::string kBytes = std::string("\n\n\n\n!!ab \t\r\0", 13);
  std::uniform_int_distribution<std::size_t> pick(0, 999);
  std::string out(size, 'x');
  for (char& c : out) {
    const std::size_t r = pick(rng);
    c = r == 0 ? '\x1a' : kBytes[r % kBytes.size()];
  }
  return out;
}

// How the lines of generated text end.
enum class Ends { kCrLf, kLf, kMixed };

// The line end for the next line: in mixed text the style changes now and then, so that there
// are stretches of each and lines of both in one block.
std::string_view NextLineEnd(Ends ends, std::mt19937& rng, bool& lf_now) {
  if (ends == Ends::kMixed && std::uniform_int_distribution<int>(0, 9)(rng) == 0) lf_now = !lf_now;
  return ends == Ends::kLf || (ends == Ends::kMixed && lf_now) ? "\n" : "\r\n";
}

// Text of ordinary lines with, now and then, something that needs a closer look: a separator,
// a short line, a NUL, a lone CR or LF, a CR NUL LF, a tab, rarely a byte 26 or a line near the
// text limit. Most of it is plain text, long runs of it.
std::string MostlyPlainText(std::mt19937& rng, std::size_t size, Ends ends = Ends::kCrLf) {
  static const std::string kFaults[] = {"!",  "",   "x",    std::string("a\0b", 3),
                                        "\r", "\n", "\t\t", "!!"};
  std::uniform_int_distribution<int> pick(0, 999);
  std::uniform_int_distribution<int> byte(32, 255);
  std::string out;
  bool lf_now = false;
  while (out.size() < size) {
    const int r = pick(rng);
    if (r < 60) {
      out += kFaults[r % 8];
    } else if (r < 62) {
      out += "\r" + std::string(1, '\0');  // CR NUL LF: the NUL is dropped inside the line end
    } else if (r == 62 && pick(rng) < 100) {
      out += '\x1a';
    } else if (r == 63) {
      out += std::string(kMaxTextLength - 2 + static_cast<std::size_t>(pick(rng) % 5), 'L');
    } else {
      for (int n = 2 + pick(rng) % 120; n > 0; --n) out += static_cast<char>(byte(rng));
    }
    out += NextLineEnd(ends, rng, lf_now);
  }
  return out;
}

// Lines of plain text of about `size` bytes, of 2 to 40 bytes each.
std::string PlainLinesText(std::mt19937& rng, std::size_t size, Ends ends) {
  std::uniform_int_distribution<int> length(2, 40);
  std::string out;
  bool lf_now = false;
  while (out.size() < size) {
    out += std::string(static_cast<std::size_t>(length(rng)), 'p');
    out += NextLineEnd(ends, rng, lf_now);
  }
  return out;
}

// Feeds the scanner in pieces whose sizes come from `sizes`, cycling.
std::optional<QuoteFileMap> Scan(const std::string& bytes, const std::vector<std::size_t>& sizes,
                                 SeparatorScanner::Kernel kernel) {
  SeparatorScanner scanner(kernel);
  std::size_t pos = 0;
  try {
    for (std::size_t n = 0; pos < bytes.size(); ++n) {
      const std::size_t size = std::min(sizes[n % sizes.size()], bytes.size() - pos);
      if (!scanner.Feed(bytes.data() + pos, size)) return scanner.map();
      pos += size;
    }
    scanner.Finish();
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
    return std::nullopt;
  }
  return scanner.map();
}

std::optional<std::string> FastQuote(const std::string& bytes, std::int32_t index, bool use_map) {
  testing::FakeFiles files;
  files.Put("Q", bytes);
  files.SetReadChunk(7);
  try {
    const QuoteFileMap map = use_map ? MapQuoteFile(files, "Q") : QuoteFileMap{};
    return QuoteTextOf(files, "Q", index, map);
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
    return std::nullopt;
  }
}

// Checks everything the fast paths compute for one buffer.
void CheckAgainstPlain(const std::string& bytes, std::mt19937& rng) {
  const auto lines = PlainLines(bytes);
  SCOPED_TRACE(::testing::Message() << "buffer of " << bytes.size() << " bytes");

  // The counting pass, fed in random pieces and at every split of small buffers.
  std::uniform_int_distribution<std::size_t> piece(1, 300);
  std::uniform_int_distribution<std::size_t> large_piece(130, 5000);
  std::vector<std::vector<std::size_t>> splits{
      {bytes.size() + 1}, {1}, {piece(rng), piece(rng)}, {large_piece(rng), large_piece(rng)}};
  for (std::size_t split = 1; bytes.size() <= 300 && split < bytes.size(); ++split) {
    splits.push_back({split, bytes.size()});
  }
  // A byte at a time, no block is ever whole: every byte goes the plainest way.
  const auto bytewise = Scan(bytes, {1}, SeparatorScanner::Kernel::kBaseline);
  const auto plain = testing::CountPlainly(bytes, SeparatorScanner::kMaxCheckpoints);
  if (bytewise) {
    ASSERT_EQ(bytewise->first_long_quote, plain.first_long_quote);
    ASSERT_EQ(bytewise->checkpoints, plain.checkpoints);
    ASSERT_EQ(bytewise->stride, plain.stride);
  }
  for (const auto& sizes : splits) {
    for (const auto kernel :
         {SeparatorScanner::Kernel::kBaseline, SeparatorScanner::Kernel::kAvx2}) {
      const auto map = Scan(bytes, sizes, kernel);
      ASSERT_EQ(map.has_value(), lines.has_value());
      if (!lines) continue;
      std::int32_t separators = 0;
      for (const auto& line : *lines) separators += PlainSeparator(line) ? 1 : 0;
      ASSERT_EQ(map->separators, separators);
      ASSERT_EQ(map->first_long_quote, bytewise->first_long_quote);
      ASSERT_EQ(map->checkpoints, bytewise->checkpoints);
      ASSERT_EQ(map->stride, bytewise->stride);
    }
  }
  if (!lines) return;

  // The buffered line reader.
  testing::FakeFiles files;
  files.Put("Q", bytes);
  files.SetReadChunk(piece(rng));
  TextReader reader(files.OpenForReading("Q"));
  std::vector<std::string> read;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    read.push_back(line);
  }
  ASSERT_EQ(read, *lines);

  // The extraction, from the start and from the checkpoints, for a sample of indices.
  std::int32_t separators = 0;
  for (const auto& l : *lines) separators += PlainSeparator(l) ? 1 : 0;
  std::vector<std::int32_t> indices{-3, 0, 1, 2, separators, separators + 1};
  std::uniform_int_distribution<std::int32_t> some(1, std::max(1, separators));
  for (int n = 0; n < 6; ++n) indices.push_back(some(rng));
  for (const std::int32_t index : indices) {
    const auto expected = PlainQuote(*lines, index);
    EXPECT_EQ(FastQuote(bytes, index, true), expected) << "quote " << index << ", mapped";
    EXPECT_EQ(FastQuote(bytes, index, false), expected) << "quote " << index << ", from the start";
  }
}

TEST(SeparatorScan, MatchesThePlainRulesOnRandomBuffers) {
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<std::size_t> small(0, 300);
  std::uniform_int_distribution<std::size_t> large(1000, 70000);
  for (int round = 0; round < 400; ++round) {
    const bool dense = round % 2 == 0;
    CheckAgainstPlain(RandomBytes(rng, round % 10 == 9 ? large(rng) : small(rng), dense), rng);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SeparatorScan, MatchesThePlainRulesOnLfDenseBuffers) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<std::size_t> small(0, 300);
  std::uniform_int_distribution<std::size_t> large(1000, 20000);
  for (int round = 0; round < 200; ++round) {
    CheckAgainstPlain(LfDenseBytes(rng, round % 10 == 9 ? large(rng) : small(rng)), rng);
    if (::testing::Test::HasFailure()) return;
  }
}

class SeparatorScanEnds : public ::testing::TestWithParam<Ends> {};

TEST_P(SeparatorScanEnds, MatchesThePlainRulesOnMostlyPlainText) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<std::size_t> size(200, 40000);
  for (int round = 0; round < 120; ++round) {
    CheckAgainstPlain(MostlyPlainText(rng, size(rng), GetParam()), rng);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SeparatorScan, CleanTextWithSeparatorsAtEveryBlockPosition) {
  // CR LF text whose separators and short lines fall on every offset of a 64-byte block.
  std::mt19937 rng(7);
  for (std::size_t shift = 0; shift < 70; ++shift) {
    std::string bytes(shift, 'a');
    for (int q = 0; q < 40; ++q) {
      bytes += std::string(static_cast<std::size_t>(q % 5), 'b') + "\r\n";
      bytes += q % 3 == 0 ? "\r\n" : "!\r\n";
      if (q % 7 == 0) bytes += "x\r\n";
    }
    CheckAgainstPlain(bytes, rng);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_P(SeparatorScanEnds, EveryLineEndJustBeforePlainText) {
  // A line end of each kind, then a short line or a separator, then plain text, shifted across
  // every offset of the blocks in which the fast paths take plain text.
  std::mt19937 rng(5);
  const std::string nul(1, '\0');
  const std::string ends[] = {"x\r",   "x\n",    "x\r" + nul, "x" + nul + "\r\n",
                              "x\r\n", "xy\r\n", "\r\n",      "xy\n"};
  const std::string nexts[] = {"\r\n", "!\r\n", "q\r\n", "\n", "!\n", "longer line\r\n"};
  const std::string plain = PlainLinesText(rng, 330, GetParam());
  for (std::size_t shift = 0; shift < 132; ++shift) {
    for (const std::string& end : ends) {
      for (const std::string& next : nexts) {
        CheckAgainstPlain(std::string(shift, 'a') + end + next + plain, rng);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_P(SeparatorScanEnds, ShortLinesInsideLongRuns) {
  // Plain text of many superblocks with something put in at every offset of a superblock: a
  // separator, an empty or one-byte line, a lone CR, a CR NUL, a line end of the other style, a
  // CR LF split by the end of a superblock (after a long line: in a superblock of no other line
  // end), tabs (low bytes that are text) one and two bytes before a line end. The runs take the
  // short lines inside and stop at the rest; every separator stores a checkpoint there.
  std::mt19937 rng(14);
  const std::string plain = PlainLinesText(rng, 1100, GetParam());
  const std::string end = GetParam() == Ends::kLf ? "\n" : "\r\n";
  const std::string cr_nul("\r\0", 2);
  const std::string inserts[] = {end + "!" + end,
                                 end + end,
                                 "x" + end,
                                 "\r",
                                 cr_nul,
                                 "\n",
                                 "\r\n",
                                 "!\r\n!\n\n" + end,
                                 std::string(300, 'w') + "\r\n",
                                 "\t\t" + end,
                                 "\tx" + end};
  for (std::size_t at = 520; at < 520 + 130; ++at) {
    for (const std::string& insert : inserts) {
      CheckAgainstPlain(plain.substr(0, at) + insert + plain.substr(at), rng);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(SeparatorScanEnds, LongLinesAmongPlainText) {
  // Lines at the text limit and one past it, within runs of plain text, at every offset.
  std::mt19937 rng(6);
  const std::string plain = PlainLinesText(rng, 400, GetParam());
  const std::string end = GetParam() == Ends::kLf ? "\n" : "\r\n";
  for (std::size_t shift = 0; shift < 130; ++shift) {
    for (const std::size_t length : {kMaxTextLength, kMaxTextLength + 1}) {
      CheckAgainstPlain(plain.substr(0, shift) + end + std::string(length, 'L') + end + plain, rng);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(SeparatorScanEnds, QuotesAtTheTextLimit) {
  // A quote of plain lines whose text (a CR LF before each line, and one for the separator
  // before it) ends one byte below, at and one byte above the text limit: a line ended by a LF
  // alone adds one byte more to the text than it has in the file.
  std::mt19937 rng(12);
  constexpr std::size_t kLine = 20;
  const std::size_t lines = (kMaxTextLength - 2) / (kLine + 2) - 1;
  for (const int past : {-1, 0, 1}) {
    bool lf_now = false;
    std::string quote;
    std::size_t text = 2;
    for (std::size_t n = 0; n < lines; ++n) {
      quote += std::string(kLine, 'q') + std::string(NextLineEnd(GetParam(), rng, lf_now));
      text += kLine + 2;
    }
    const auto last = static_cast<std::size_t>(static_cast<int>(kMaxTextLength - text - 2) + past);
    quote += std::string(last, 'z') + "\n";
    // The separator after it in the quote's own style, so that it may share a block with the
    // quote's last lines.
    const std::string end = GetParam() == Ends::kCrLf ? "\r\n" : "\n";
    for (std::size_t shift = 0; shift < 64; shift += 7) {  // where the blocks begin
      const std::string bytes =
          std::string(shift, 'f') + end + "!" + end + quote + "!" + end + "after" + end + "!" + end;
      CheckAgainstPlain(bytes, rng);
      // The same saved as UTF-16: the NULs add nothing to the text.
      std::string utf16;
      for (const char c : bytes) utf16 += std::string{c, '\0'};
      CheckAgainstPlain(utf16, rng);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(SeparatorScanEnds, MatchesThePlainRulesOnNulInterleavedText) {
  // Text with a NUL after (or, shifted by a byte, before) every byte, as UTF-16 saves ASCII: the
  // NUL between a CR and its LF belongs to the line end, the others to the lines.
  std::mt19937 rng(13);
  std::uniform_int_distribution<std::size_t> size(100, 8000);
  for (int round = 0; round < 60; ++round) {
    std::string bytes(static_cast<std::size_t>(round % 3), 'a');
    for (const char c : MostlyPlainText(rng, size(rng), GetParam())) {
      bytes += c;
      bytes += '\0';
    }
    CheckAgainstPlain(bytes, rng);
    if (::testing::Test::HasFailure()) return;
  }
}

std::string EndsName(const ::testing::TestParamInfo<Ends>& info) {
  return info.param == Ends::kCrLf ? "CrLf" : info.param == Ends::kLf ? "Lf" : "Mixed";
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SeparatorScanEnds,
                         ::testing::Values(Ends::kCrLf, Ends::kLf, Ends::kMixed), EndsName);

TEST(SeparatorScan, TextLimitOnLinesAndQuotes) {
  std::mt19937 rng(11);
  const std::string limit(kMaxTextLength, 'x');
  for (const std::string& bytes : {
           limit + "\r\n!\r\n",                // a line at the limit
           limit + "y\r\n!\r\n",               // one over
           "!\r\n" + std::string(40000, 'z'),  // too long and unended
           std::string(20000, 'a') + "\r\n" + std::string(20000, 'b') + "\r\n!\r\nok\r\n!\r\n",
           "one\r\n!\r\n" + std::string(16382, 'a') + "\r\n" + std::string(16381, 'b') +
               "\r\n!\r\n",
           "one\r\n!\r\n" + std::string(16382, 'a') + "\r\n" + std::string(16382, 'b') +
               "\r\n!\r\n",
           std::string(100, '\0') + limit + std::string(100, '\0') + "\r\n",
       }) {
    CheckAgainstPlain(bytes, rng);
  }
}

TEST(SeparatorScan, ManySeparatorsThinTheCheckpoints) {
  std::string bytes;
  for (int q = 1; q <= 20000; ++q) bytes += "quote " + std::to_string(q) + "\r\n!\r\n";
  testing::FakeFiles files;
  files.Put("Q", bytes);
  const QuoteFileMap map = MapQuoteFile(files, "Q");
  EXPECT_EQ(map.separators, 20000);
  EXPECT_LE(map.checkpoints.size(), SeparatorScanner::kMaxCheckpoints);
  EXPECT_GT(map.stride, 1);
  for (const std::int32_t index : {1, 2, 4095, 4096, 4097, 8192, 12345, 19999, 20000}) {
    const std::string expected =
        (index == 1 ? "" : "\r\n") + std::string("\r\nquote ") + std::to_string(index);
    EXPECT_EQ(QuoteTextOf(files, "Q", index, map), expected);
  }
}

TEST(SeparatorScan, AChangedFileIsReadFromTheStart) {
  testing::FakeFiles files;
  files.Put("Q", "a\r\n!\r\nb\r\n!\r\nc\r\n!\r\n");
  const QuoteFileMap map = MapQuoteFile(files, "Q");
  files.Put("Q", "long first quote\r\n!\r\nB\r\n!\r\nC\r\n!\r\n");  // offsets no longer fit
  EXPECT_EQ(QuoteTextOf(files, "Q", 3, map), "\r\n\r\nC");
}

}  // namespace
}  // namespace zelkam
