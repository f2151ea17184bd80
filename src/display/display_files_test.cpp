#include "display/display_files.h"

#include <gtest/gtest.h>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

TEST(DeriveBaseName, StripsTheExtensionOfTheLastComponentOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"QUOTES.TXT", "QUOTES"},
      {"QUOTES", "QUOTES"},
      {"A.B.C", "A.B"},
      {"C:\\BBS.DIR\\QUOTES", "C:\\BBS.DIR\\QUOTES"},
      {"C:\\BBS.DIR\\QUOTES.TXT", "C:\\BBS.DIR\\QUOTES"},
      {"SUB.D/QUOTES", "SUB.D/QUOTES"},
      {"C:Q.TXT", "C:Q"},
      {".QUOTES", ""},
  };
  for (const auto& [in, base] : cases) EXPECT_EQ(DeriveBaseName(in), base) << in;
}

class WriteDisplayFilesTest : public ::testing::Test {
 protected:
  void WriteWith(const char* in, const char* out, const char* word, const char* seq,
                 const std::string& quote) {
    run.settings.in_name = in;
    run.settings.out_name = out;
    run.settings.colour_word = word;
    run.settings.colour_seq = seq;
    run.quote_text = quote;
    WriteDisplayFiles(run);
  }
  testing::FakePlatform fake;
  zelkam::Run run{fake.platform};
};

TEST_F(WriteDisplayFilesTest, WritesThePairByteForByte) {
  WriteWith("QUOTES.TXT", "", "", "", "\r\nA\r\nB");
  EXPECT_EQ(run.settings.out_name, "QUOTES");
  EXPECT_EQ(fake.files.Get("QUOTES.ASC"), "\r\nA\r\nB\r\n");
  EXPECT_EQ(fake.files.Get("QUOTES.ANS"), "\x1b[1;33m\r\nA\r\nB\x1b[0;38m\r\n");
}

TEST_F(WriteDisplayFilesTest, ColourKeywordChoosesTheOpeningSequence) {
  WriteWith("Q.TXT", "TODAY", "BCYAN", "[1;36m", "\r\nQ");
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b[1;36m\r\nQ\x1b[0;38m\r\n");
  WriteWith("Q.TXT", "TODAY", "RED", "", "\r\nQ");  // no such colour: a lone ESC
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b\r\nQ\x1b[0;38m\r\n");
}

TEST_F(WriteDisplayFilesTest, EmptyQuoteAndEmptyBase) {
  WriteWith(".QUOTES", "", "", "", "");
  EXPECT_EQ(fake.files.Get(".ASC"), "\r\n");
  EXPECT_EQ(fake.files.Get(".ANS"), "\x1b[1;33m\x1b[0;38m\r\n");
}

}  // namespace
}  // namespace zelkam
