/*
 * Runs the stages directly on a fake platform, without the run's stage table. The rotation tests
 * chain four stages and compare the resulting state file, the absence of the temporary and the
 * logged order of file operations. The display tests fill in the settings and quote that earlier
 * stages would have left, run both writing stages and compare exact bytes.
 */
#include "run/stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

// The rotation's stages in the order of the run.
void UpdateRotation(Run& run) {
  // Counting comes first because AdvanceRotation needs the count to wrap the index.
  stage::CountSeparators(run);
  stage::LockStateFile(run);
  stage::AdvanceRotation(run);
  stage::ReplaceStateFile(run);
}

class UpdateRotationTest : public ::testing::Test {
 protected:
  // ParseCommandLine is not run here, so both forms of the collection's name are set by hand.
  UpdateRotationTest() { run.settings.in_name = run.settings.typed_in_name = "Q.TXT"; }
  testing::FakePlatform fake;
  zelkam::Run run{fake.platform};
};

TEST_F(UpdateRotationTest, ReplacesTheStateFileUnderTheLockThroughADurableTemporaryFile) {
  // Five separators make the count 5. The stored index 2 advances to 3, and the stored count 3
  // gives way to 5.
  fake.files.Put("Q.TXT", "A\r\n!\r\nB\r\n!\r\nC\r\n!\r\nD\r\n!\r\nE\r\n!\r\n");
  fake.files.Put("zelkam.inf", " 2 \r\n 3 \r\n");
  UpdateRotation(run);
  EXPECT_EQ(run.rotation.quote_index, 3);
  EXPECT_EQ(run.rotation.quote_count, 5);
  EXPECT_EQ(fake.files.Get("zelkam.inf"), " 3 \r\n 5 \r\n");
  EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  EXPECT_EQ(fake.files.locks_held(), 0);
  // The collection is counted before the lock is taken, and the temporary file is closed before it
  // is renamed.
  const std::vector<std::string> expected{"open-read Q.TXT",
                                          "lock .",
                                          "open-read zelkam.inf",
                                          "open-durable zelkam.tmp",
                                          "close zelkam.tmp",
                                          "rename zelkam.tmp zelkam.inf",
                                          "unlock"};
  EXPECT_EQ(fake.files.log(), expected);
}

TEST_F(UpdateRotationTest, StoredStateReadsAsTwoNumbersWhateverTheLayout) {
  const struct {
    const char* state;
    const char* quotes;
    const char* written;
  } cases[] = {
      {"3 4", "!\r\n!\r\n!\r\n!\r\n!\r\n!\r\n", " 4 \r\n 6 \r\n"},
      {"7\r\n3\r\n", "!\r\n!\r\n!\r\n!\r\n!\r\n", " 1 \r\n 5 \r\n"},
      {"0\r\n9\r\n", "!\r\n!\r\n!\r\n!\r\n", " 1 \r\n 4 \r\n"},
      {"-5,2", "!\r\n!\r\n", " 1 \r\n 2 \r\n"},
      {"40000\n40001\n", "!\r\n", " 1 \r\n 1 \r\n"},
  };
  // Index 3 of 6 quotes goes to 4 and 0 goes to 1; 7 and 40000 lie past the count and wrap to 1,
  // and -5 gives 1 too. The stored second number is replaced by the new count in each case.
  for (const auto& c : cases) {
    testing::FakePlatform f;
    zelkam::Run r(f.platform);
    r.settings.in_name = r.settings.typed_in_name = "Q.TXT";
    f.files.Put("Q.TXT", c.quotes);
    f.files.Put("zelkam.inf", c.state);
    UpdateRotation(r);
    EXPECT_EQ(f.files.Get("zelkam.inf"), c.written) << c.state;
  }
}

TEST_F(UpdateRotationTest, RecoveryWritesTheFreshStateTheSameDurableWay) {
  // No state file has been put here. The fresh numbers are written without the blanks that an
  // advanced state has around them.
  stage::RecoverStateFile(run);
  EXPECT_EQ(fake.files.Get("zelkam.inf"), "0\r\n1\r\n");
  EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  EXPECT_EQ(run.step, StepNumber::kReadStateFile);
}

class WriteDisplayFilesTest : public ::testing::Test {
 protected:
  void WriteWith(const char* in, const char* out, const char* word, const char* seq,
                 const std::string& quote) {
    run.settings.in_name = run.settings.typed_in_name = in;
    run.settings.out_name = run.settings.typed_out_name = out;
    run.settings.colour_word = word;
    run.settings.colour_seq = seq;
    run.quote_text = quote;
    stage::WriteAscFile(run);
    stage::WriteAnsFile(run);
  }
  testing::FakePlatform fake;
  zelkam::Run run{fake.platform};
};

TEST_F(WriteDisplayFilesTest, WritesThePairByteForByte) {
  // The empty output name makes WriteAscFile derive QUOTES. In the .ANS file the line end follows
  // the closing sequence.
  WriteWith("QUOTES.TXT", "", "", "", "\r\nA\r\nB");
  EXPECT_EQ(run.settings.out_name, "QUOTES");
  EXPECT_EQ(fake.files.Get("QUOTES.ASC"), "\r\nA\r\nB\r\n");
  EXPECT_EQ(fake.files.Get("QUOTES.ANS"), "\x1b[1;33m\r\nA\r\nB\x1b[0;38m\r\n");
}

TEST_F(WriteDisplayFilesTest, ColourKeywordChoosesTheOpeningSequence) {
  // The sequence is passed without its ESC, which is added in the written file.
  WriteWith("Q.TXT", "TODAY", "BCYAN", "[1;36m", "\r\nQ");
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b[1;36m\r\nQ\x1b[0;38m\r\n");
  // No such colour: the sequence of no keyword, never a lone ESC that swallows the text's start.
  WriteWith("Q.TXT", "TODAY", "RED", "", "\r\nQ");
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b[1;33m\r\nQ\x1b[0;38m\r\n");
}

TEST_F(WriteDisplayFilesTest, EmptyQuoteAndEmptyBase) {
  // A name that starts with its only dot has an empty base, so the files are named by their
  // extensions alone.
  WriteWith(".QUOTES", "", "", "", "");
  EXPECT_EQ(fake.files.Get(".ASC"), "\r\n");
  EXPECT_EQ(fake.files.Get(".ANS"), "\x1b[1;33m\x1b[0;38m\r\n");
}

TEST_F(WriteDisplayFilesTest, AnEncodingConvertsTheQuoteInBothFilesAndNothingElse) {
  const std::string quote =
      "\r\n\xEF\xBB\xBF"
      "Caf\xC3\xA9 \xE2\x80\x94 \x1b[5mna\xC3\xAFve";
  // The byte order mark is dropped, the accented letters become single bytes, and the long dash,
  // which CP437 lacks, becomes a hyphen. The quote's own escape sequence passes through unchanged.
  run.encoding = Charset::kCp437;
  WriteWith("Q.TXT", "TODAY", "BCYAN", "[1;36m", quote);
  EXPECT_EQ(fake.files.Get("TODAY.ASC"), "\r\nCaf\x82 - \x1b[5mna\x8Bve\r\n");
  EXPECT_EQ(fake.files.Get("TODAY.ANS"), "\x1b[1;36m\r\nCaf\x82 - \x1b[5mna\x8Bve\x1b[0;38m\r\n");
  // The other direction: these bytes are not valid UTF-8 and are read as CP437, so C9 becomes E2
  // 95 94 and even the control byte 01 becomes a visible character, E2 98 BA.
  run.encoding = Charset::kUtf8;
  WriteWith("Q.TXT", "TODAY", "", "", "\r\n\xC9\xCD\xBB\x01");
  EXPECT_EQ(fake.files.Get("TODAY.ASC"),
            "\r\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA\r\n");
  EXPECT_EQ(fake.files.Get("TODAY.ANS"),
            "\x1b[1;33m\r\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA\x1b[0;38m\r\n");
}

}  // namespace
}  // namespace zelkam
