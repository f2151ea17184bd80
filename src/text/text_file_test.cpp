/*
 * Feeds short byte strings to the reader through FakeFiles and compares lines, line facts, numbers
 * and error numbers with tables of expected results. The reading tables are run at several read
 * sizes: reads of one byte put a buffer boundary inside every CR LF pair, while the largest size
 * hands over the whole file at once. The writer and the number format are checked by their exact
 * bytes.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "testing/fake_files.h"

namespace zelkam {
namespace {

using testing::FakeFiles;

// Reads every line of `bytes`, with reads of at most `chunk` bytes so that each rule is also
// tried across a buffer boundary.
// With `facts`, through the reading that tells how each line ended, which must split alike.
std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t chunk,
                                      std::vector<LineFacts>* facts = nullptr) {
  FakeFiles files;
  files.Put("F", bytes);
  files.SetReadChunk(chunk);
  TextReader reader(files.OpenForReading("F"));
  std::vector<std::string> lines;
  std::string line;
  // AtEnd is asked first because ReadLine raises at the end of the data; an empty file therefore
  // gives an empty list.
  while (!reader.AtEnd()) {
    if (facts != nullptr) {
      // One new entry per line keeps facts and lines at the same index.
      reader.ReadLine(line, facts->emplace_back());
    } else {
      reader.ReadLine(line);
    }
    lines.push_back(line);
  }
  return lines;
}

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// GoogleTest finds this by the argument's type and prints the description in a failure instead of
// the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class ReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, SplitsAsTheLineRulesSay) {
  const LineCase& c = GetParam();
  for (const std::size_t chunk : {1u, 2u, 3u, 5u, 1u << 20}) {
    EXPECT_EQ(ReadAllLines(c.bytes, chunk), c.lines) << c.what << ", reads of " << chunk;
    std::vector<LineFacts> facts;
    EXPECT_EQ(ReadAllLines(c.bytes, chunk, &facts), c.lines) << c.what << ", with facts";
  }
}

// In "A\r\r\nB" no LF follows the first CR, so it ends A alone, and the second CR with its LF ends
// an empty line. The literals with byte 26 are split where a hex escape would take in a following
// letter such as B, and those with a NUL carry their length because the string would otherwise
// stop there. Tests are named by index, as the descriptions hold blanks, which GoogleTest does not
// allow in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(LineCase{"empty file", "", {}}, LineCase{"CR LF", "A\r\n", {"A"}},
                      LineCase{"empty second line", "A\r\n\r\n", {"A", ""}},
                      LineCase{"no final line end", "A\r\nB", {"A", "B"}},
                      LineCase{"lone LF ends a line", "A\nB\n", {"A", "B"}},
                      LineCase{"lone CR ends a line", "A\rB\r", {"A", "B"}},
                      LineCase{"LF CR is two line ends", "A\n\rB", {"A", "", "B"}},
                      LineCase{"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
                      LineCase{"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
                      LineCase{"NUL before line end", std::string("A\0\r\n", 4), {"A"}},
                      LineCase{"byte 26 ends the data",
                               "A\r\n\x1a"
                               "B\r\n",
                               {"A"}},
                      LineCase{"byte 26 mid-line",
                               "AB\x1a"
                               "C",
                               {"AB"}},
                      LineCase{"byte 26 after CR", "A\r\x1a\n", {"A"}},
                      LineCase{"blanks and tabs kept", " \tA \r\n", {" \tA "}},
                      LineCase{"high bytes kept", "\x82\xdb\xff\r\n", {"\x82\xdb\xff"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ReadLine, AtEndRaisesInputPastEnd) {
  FakeFiles files;
  files.Put("F", "A\r\n");
  TextReader reader(files.OpenForReading("F"));
  std::string line;
  reader.ReadLine(line);
  // The line end closes A and opens no empty second line, so the data is already at its end.
  EXPECT_TRUE(reader.AtEnd());
  try {
    reader.ReadLine(line);
    // FAIL returns from the test rather than throwing, so the handler below sees only what
    // ReadLine raised.
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kInputPastEndOfFile);
  }
}

TEST(ReadLine, LongestLineIsTheTextLimit) {
  const std::string longest(kMaxTextLength, 'x');
  EXPECT_EQ(ReadAllLines(longest + "\r\n", 4096), std::vector<std::string>{longest});
  // NULs are dropped before the limit is counted.
  EXPECT_EQ(ReadAllLines(longest + std::string(3, '\0'), 4096), std::vector<std::string>{longest});
  // One byte more: seven reads of 4096 bytes leave 28672 in the line, and the eighth would make
  // 32768, one over the limit.
  try {
    ReadAllLines(longest + "y\r\n", 4096);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
  }
}

TEST(ReadLine, TellsHowEachLineEndedAndWhatWasDropped) {
  // The length is given because the text holds NULs: 18 bytes, which make six lines.
  const std::string bytes("A\r\nB\nC\rD\0\0E\r\0\nF\r\0G", 18);
  const struct {
    LineEnding ending;
    std::uint64_t length, nuls;
  } expected[] = {{LineEnding::kCrLf, 1, 0},     {LineEnding::kLf, 1, 0}, {LineEnding::kCr, 1, 0},
                  {LineEnding::kCrLf, 2, 3},  // two NULs inside, one between CR and LF
                  {LineEnding::kCr, 1, 0},    // the NUL after it begins the next line
                  {LineEnding::kEndOfData, 1, 1}};
  for (const std::size_t chunk : {1u, 3u, 1u << 20}) {
    std::vector<LineFacts> facts;
    ReadAllLines(bytes, chunk, &facts);
    ASSERT_EQ(facts.size(), std::size(expected));
    for (std::size_t i = 0; i < facts.size(); ++i) {
      EXPECT_EQ(facts[i].ending, expected[i].ending) << "line " << i + 1 << ", reads of " << chunk;
      EXPECT_EQ(facts[i].length, expected[i].length) << "line " << i + 1;
      EXPECT_EQ(facts[i].nuls, expected[i].nuls) << "line " << i + 1;
    }
  }
}

TEST(ReadLine, WithFactsALongLineIsMeasuredInsteadOfRaising) {
  const std::string longer(kMaxTextLength + 10, 'x');
  std::vector<LineFacts> facts;
  const std::vector<std::string> lines = ReadAllLines(longer + "\r\nB\r\n", 4096, &facts);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longer.substr(0, kMaxTextLength));
  // The ten bytes past the limit are counted but not kept, and they are consumed, so the next line
  // is B and not the rest of this one.
  EXPECT_EQ(facts[0].length, kMaxTextLength + 10);
  EXPECT_EQ(lines[1], "B");
}

TEST(ReadLine, TellsWhetherAByte26HidAnything) {
  // Any byte after the first byte 26 counts as hidden, even a second byte 26 or a NUL that reading
  // would drop.
  const std::pair<std::string, bool> cases[] = {
      {"A\r\n", false},
      {"A\r\n\x1a", false},
      {"A\r\n\x1a\x1a", true},
      {"A\x1a"
       "B",
       true},
      {std::string("A\x1a\0", 3), true},
      {"\x1a", false},
  };
  for (const auto& [bytes, hidden] : cases) {
    // With reads of one byte nothing follows the marker in the buffer, so the answer needs one
    // more read of the file; with the largest size the buffer already holds the rest.
    for (const std::size_t chunk : {1u, 2u, 1u << 20}) {
      FakeFiles files;
      files.Put("F", bytes);
      files.SetReadChunk(chunk);
      TextReader reader(files.OpenForReading("F"));
      std::string line;
      while (!reader.AtEnd()) reader.ReadLine(line);
      EXPECT_EQ(reader.EndMarkerBeforeMore(), hidden)
          << bytes.size() << " bytes, reads of " << chunk;
    }
  }
}

struct IntegerCase {
  std::string bytes;
  std::vector<std::int32_t> values;  // read in turn
  ErrorNumber error_after;           // raised by the read after the values
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << "'" << c.bytes << "'"; }

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsFieldsThenFails) {
  const IntegerCase& c = GetParam();
  for (const std::size_t chunk : {1u, 1u << 20}) {
    FakeFiles files;
    files.Put("F", c.bytes);
    files.SetReadChunk(chunk);
    TextReader reader(files.OpenForReading("F"));
    for (const std::int32_t value : c.values) EXPECT_EQ(reader.ReadInteger(), value) << c.bytes;
    try {
      reader.ReadInteger();
      // ADD_FAILURE lets the loop go on to the next read size, where FAIL would leave the test.
      ADD_FAILURE() << "no failure after the values of '" << c.bytes << "'";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error(), c.error_after) << c.bytes;
    }
  }
}

constexpr auto kEnd = ErrorNumber::kInputPastEndOfFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntegerTest,
    ::testing::Values(IntegerCase{" 3 \r\n 7 \r\n", {3, 7}, kEnd},
                      IntegerCase{"3 7\r\n", {3, 7}, kEnd}, IntegerCase{"3,7", {3, 7}, kEnd},
                      IntegerCase{"3\n7\n", {3, 7}, kEnd},
                      IntegerCase{"-5\r\n+2\r\n", {-5, 2}, kEnd},
                      IntegerCase{"0\r\n1\r\n", {0, 1}, kEnd},
                      IntegerCase{"2147483647 -2147483648", {2147483647, -2147483648}, kEnd},
                      IntegerCase{"", {}, kEnd}, IntegerCase{"   ", {}, kEnd},
                      IntegerCase{"4\x1a"
                                  "5",
                                  {4},
                                  kEnd},
                      IntegerCase{"2147483648", {}, ErrorNumber::kOverflow},
                      IntegerCase{"-2147483649", {}, ErrorNumber::kOverflow},
                      IntegerCase{"3 x", {3}, ErrorNumber::kTypeMismatch},
                      IntegerCase{"1.5", {}, ErrorNumber::kTypeMismatch},
                      IntegerCase{"3\r\n\r\n4", {3}, ErrorNumber::kTypeMismatch},
                      IntegerCase{"-", {}, ErrorNumber::kTypeMismatch},
                      IntegerCase{"+-1", {}, ErrorNumber::kTypeMismatch},
                      IntegerCase{"\t3", {}, ErrorNumber::kTypeMismatch}));

TEST(NumberText, SignDigitsTrailingBlank) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{{0, " 0 "},
                                                                {3, " 3 "},
                                                                {500, " 500 "},
                                                                {-12, "-12 "},
                                                                {2147483647, " 2147483647 "},
                                                                {-2147483648LL, "-2147483648 "}};
  for (const auto& [n, text] : cases) EXPECT_EQ(NumberText(n), text);
}

TEST(TextWriter, EveryLineEndsWithCrLf) {
  FakeFiles files;
  TextWriter writer(files.OpenForWriting("F", Durability::kAtomic));
  writer.WriteNumberLine(0);
  writer.WriteLine("");
  writer.WriteLine(std::string(40000, 'x'));  // never broken into shorter lines
  writer.Close();
  // An empty text still gives its own CR LF, and the 40000 bytes pass because the reader's
  // kMaxTextLength does not apply to writing.
  EXPECT_EQ(files.Get("F"), " 0 \r\n\r\n" + std::string(40000, 'x') + "\r\n");
}

}  // namespace
}  // namespace zelkam
