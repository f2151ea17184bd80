#include "check/quote_looks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "core/text_limit.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/fortune_split.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/fake_files.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

TEST(QuoteLooks, ColumnsCountTabsToEightAndUtf8CharactersOnce) {
  EXPECT_EQ(ColumnsOf("", false), 0u);
  EXPECT_EQ(ColumnsOf("abc", false), 3u);
  EXPECT_EQ(ColumnsOf("\t", false), 8u);
  EXPECT_EQ(ColumnsOf("1234567\tx", false), 9u);
  EXPECT_EQ(ColumnsOf("12345678\tx", false), 17u);
  EXPECT_EQ(ColumnsOf("caf\xC3\xA9", false), 5u);  // as bytes, each a CP437 glyph
  EXPECT_EQ(ColumnsOf("caf\xC3\xA9\t\xE2\x82\xAC", true), 9u);
  EXPECT_EQ(RowsOf(79), 1u);
  EXPECT_EQ(RowsOf(80), 2u);  // the line end goes to the next row
  EXPECT_EQ(RowsOf(159), 2u);
}

// The quotes of `collection` as the check gathers them, one after another, each judged.
struct Gathered {
  std::vector<std::string> texts;
  std::vector<bool> too_long;
};

// The run's own reading, which the check follows: a fortune database's "%" line needs its LF,
// and two of them in a row end no fortune.
Gathered GatherAll(Files& files, const std::string& name, CollectionFormat format) {
  const bool fortune = format == CollectionFormat::kFortune;
  Gathered gathered;
  CheckReport report([](std::string_view) {});
  QuoteGathering gathering(format, std::nullopt);
  TextReader reader(files.OpenForReading(name));
  std::string line;
  LineFacts facts;
  std::int64_t number = 1;
  bool has_lines = false;
  const auto end_quote = [&] {
    gathered.texts.push_back(gathering.text());
    gathered.too_long.push_back(gathering.Judge(report, name).too_long);
    gathering.Begin(++number, 0);
    has_lines = false;
  };
  gathering.Begin(number, 1);
  while (!reader.AtEnd()) {
    reader.ReadLine(line, facts);
    if (!(fortune ? EndsFortune(line, facts.ending) : EndsQuote(line, format))) {
      gathering.Add(line, facts.length);
      has_lines = true;
    } else if (!fortune || has_lines) {
      end_quote();
    }
  }
  if (fortune && has_lines) end_quote();
  return gathered;
}

// The check judges the text a run would show: byte for byte the extraction's, and too long
// exactly where the extraction fails (which gathers the quotes it passes over too).
TEST(QuoteLooks, TheTextGatheredIsTheExtractionsToTheLimit) {
  const std::size_t fits = kMaxTextLength - 2;  // with the CR LF in front of the first line
  const struct {
    CollectionFormat format;
    std::string collection;
  } cases[] = {
      {CollectionFormat::kZelkam, "A\r\nB\r\n!\r\n\r\nC\r\n!\r\n!\r\n"},
      {CollectionFormat::kZelkam, "!\r\nX\r\n\r\n"},
      {CollectionFormat::kZelkam,
       std::string(fits, 'x') + "\r\n!\r\n" + std::string(fits - 2, 'y') + "\r\n!\r\n"},
      {CollectionFormat::kZelkam,
       std::string(fits + 1, 'x') + "\r\n!\r\n" + std::string(fits - 1, 'y') + "\r\n!\r\n"},
      {CollectionFormat::kZelkam,
       std::string(100, 'a') + "\r\n" + std::string(fits - 104, 'b') + "\r\n!\r\n"},
      {CollectionFormat::kZelkam,
       std::string(100, 'a') + "\r\n" + std::string(fits - 101, 'b') + "\r\n!\r\n"},
      {CollectionFormat::kFortune, "%\n%\nA\n\nB\n%\r\nC\n%\rD\n%\nE\n%"},
      {CollectionFormat::kFortune,
       std::string(fits - 2, 'x') + "\n%\n" + std::string(fits - 1, 'y') + "\n%\nZ\n"},
  };
  for (const auto& c : cases) {
    testing::FakeFiles files;
    files.Put("Q.TXT", c.collection);
    const Gathered gathered = GatherAll(files, "Q.TXT", c.format);
    const QuoteFileMap map = MapQuoteFile(files, "Q.TXT", c.format);
    EXPECT_EQ(static_cast<std::int64_t>(gathered.texts.size()), map.separators);
    bool passed_long = false;
    for (std::size_t k = 0; k < gathered.texts.size(); ++k) {
      const auto index = static_cast<std::int32_t>(k + 1);
      passed_long = passed_long || gathered.too_long[k];
      try {
        const std::string text = QuoteTextOf(files, "Q.TXT", index, map);
        EXPECT_FALSE(passed_long) << c.collection.size() << " bytes, quote " << index;
        EXPECT_EQ(gathered.texts[k], text) << "quote " << index;
      } catch (const Failure&) {
        EXPECT_TRUE(passed_long) << c.collection.size() << " bytes, quote " << index;
      }
    }
  }
}

}  // namespace
}  // namespace zelkam
