#include "rotation/scan/fortune_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/failure_of.h"
#include "testing/fake_files.h"

namespace zelkam {
namespace {

using std::string_literals::operator""s;

// A fortune's text as a run builds it from its lines.
std::string Fortune(const std::vector<std::string>& lines) {
  std::string text = "\r\n";
  for (const std::string& line : lines) text += "\r\n" + line;
  return text;
}

// Each case: the database's bytes and its fortunes as strfile splits them, each as a run shows
// it. The count is theirs; the extraction gives each one by its number, and nothing past them.
TEST(FortuneSplit, FortunesAsStrfileSplitsThem) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> fortunes;
  } cases[] = {
      {"empty", "", {}},
      {"only marks", "%\n%\n%\n", {}},
      {"two", "A\n%\nB\n%\n", {Fortune({"A"}), Fortune({"B"})}},
      {"blank lines belong to the fortune",
       "A\n\n  B\n\n%\nC\n%\n",
       {Fortune({"A", "", "  B", ""}), Fortune({"C"})}},
      {"a fortune of one blank line counts", "A\n%\n\n%\n", {Fortune({"A"}), Fortune({""})}},
      {"nothing between two marks is none", "%\nA\n%\n%\nB\n%\n", {Fortune({"A"}), Fortune({"B"})}},
      {"the last fortune needs no mark", "A\n%\nB\nC", {Fortune({"A"}), Fortune({"B", "C"})}},
      {"nor a line end", "A\n%\nB\n", {Fortune({"A"}), Fortune({"B"})}},
      {"marks with CR LF", "A\r\n%\r\nB\r\n%\r\n", {Fortune({"A"}), Fortune({"B"})}},
      {"a mark with no LF is text, as strfile reads it",
       "A\n%\nB\n%",
       {Fortune({"A"}), Fortune({"B", "%"})}},
      {"so is one before a lone CR", "A\n%\rB\n%\n", {Fortune({"A", "%", "B"})}},
      {"a mark with blanks or doubled is text",
       "A\n% \n%%\n %\n%\n",
       {Fortune({"A", "% ", "%%", " %"})}},
      {"NUL dropped, in a mark too", "A\0B\n%\0\nC\n"s, {Fortune({"AB"}), Fortune({"C"})}},
      {"byte 26 ends the data", "A\n%\nB\n\x1a%\nC\n%\n", {Fortune({"A"}), Fortune({"B"})}},
      {"byte 26 right after a mark's percent", "A\n%\x1a\n%\nC\n", {Fortune({"A", "%"})}},
      {"a bang or an empty line ends nothing", "A\n!\n\nB\n", {Fortune({"A", "!", "", "B"})}},
  };
  for (const auto& c : cases) {
    for (const bool pipe : {false, true}) {
      testing::FakeFiles files;
      pipe ? files.PutPipe("F", c.bytes) : files.Put("F", c.bytes);
      files.SetReadChunk(3);  // reads that end anywhere, inside a line end too
      const QuoteFileMap map = MapQuoteFile(files, "F", CollectionFormat::kFortune);
      ASSERT_EQ(map.separators, static_cast<std::int32_t>(c.fortunes.size())) << c.what;
      EXPECT_EQ(map.first_long_quote, 0) << c.what;
      for (std::size_t k = 1; k <= c.fortunes.size() + 1; ++k) {
        const std::string want = k <= c.fortunes.size() ? c.fortunes[k - 1] : std::string();
        EXPECT_EQ(QuoteTextOf(files, "F", static_cast<std::int32_t>(k), map), want)
            << c.what << ", fortune " << k << (pipe ? ", from a pipe" : "");
      }
    }
  }
}

using testing::FailureOf;

TEST(FortuneSplit, TheTextLimitHoldsAsForAnyQuote) {
  // A fortune of two lines whose text is 32767 bytes (CR LF, then CR LF and each line) fits; one
  // byte more makes it too long to be shown, and so every later one.
  const std::string fits(32767 - 6 - 1, 'x');
  testing::FakeFiles files;
  files.Put("F", "A\n%\n" + fits + "\ny\n%\n" + fits + "\nyz\n%\nB\n");
  const QuoteFileMap map = MapQuoteFile(files, "F", CollectionFormat::kFortune);
  EXPECT_EQ(map.separators, 4);
  EXPECT_EQ(map.first_long_quote, 3);
  EXPECT_EQ(QuoteTextOf(files, "F", 2, map), Fortune({fits, "y"}));
  for (const std::int32_t k : {3, 4}) {
    const Failure f = FailureOf([&] { QuoteTextOf(files, "F", k, map); });
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
    EXPECT_EQ(f.reason(),
              "quote 3 is over 32767 bytes long; shorten it, or split it with a separator line");
    EXPECT_EQ(f.file(), "F");
  }
  // A line over the limit fails the count, naming it.
  files.Put("L", "A\n%\n" + std::string(40000, 'x') + "\n%\n");
  const Failure f = FailureOf([&] { MapQuoteFile(files, "L", CollectionFormat::kFortune); });
  EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
  EXPECT_EQ(f.reason(), "line 3 is 40000 bytes long; at most 32767 are allowed");
  EXPECT_EQ(f.file(), "L");
}

// The same bytes counted the native way: "%" lines are text there, empty lines separators.
TEST(FortuneSplit, TheFormatDecidesTheCount) {
  testing::FakeFiles files;
  files.Put("F", "A\n\nB\n%\nC\n%\n");
  EXPECT_EQ(MapQuoteFile(files, "F", CollectionFormat::kFortune).separators, 2);
  EXPECT_EQ(MapQuoteFile(files, "F").separators, 1);
}

}  // namespace
}  // namespace zelkam
