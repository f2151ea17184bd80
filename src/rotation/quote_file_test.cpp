#include <gtest/gtest.h>

#include "core/failure.h"
#include "rotation/scan/separator_scan.h"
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

TEST(QuoteFile, LineOverTheTextLimitIsIllegalFunctionCall) {
  testing::FakeFiles files;
  files.Put("Q", "!\r\n" + std::string(32768, 'x') + "\r\n");
  try {
    MapQuoteFile(files, "Q").separators;
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.error(), ErrorNumber::kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace zelkam
