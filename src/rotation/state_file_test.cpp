#include "rotation/state_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

TEST(NextQuoteIndex, EveryQuoteComesUpInTurn) {
  const struct {
    std::int64_t stored;
    std::int32_t count;
    std::int32_t next;
  } cases[] = {
      {0, 4, 1},
      {1, 4, 2},
      {3, 4, 4},
      {4, 4, 1},
      {7, 5, 1},
      {0, 9, 1},
      {-5, 2, 1},
      {0, 0, 1},
      {5, 0, 1},
      {0, 1, 1},
      {1, 1, 1},
      {2147483647, 2147483647, 1},
      {2147483646, 2147483647, 2147483647},
      {-2147483648LL, 3, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextQuoteIndex(c.stored, c.count), c.next) << c.stored << " of " << c.count;
  }
}

TEST(NextQuoteIndex, ThreeQuotesRotateOneTwoThree) {
  std::vector<std::int32_t> shown;
  std::int32_t index = 0;
  for (int run = 0; run < 5; ++run) shown.push_back(index = NextQuoteIndex(index, 3));
  EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 2, 3, 1, 2}));
}

class UpdateRotationTest : public ::testing::Test {
 protected:
  UpdateRotationTest() { run.settings.in_name = "Q.TXT"; }
  testing::FakePlatform fake;
  zelkam::Run run{fake.platform};
};

TEST_F(UpdateRotationTest, ReplacesTheStateFileUnderTheLockThroughADurableTemporaryFile) {
  fake.files.Put("Q.TXT", "A\r\n!\r\nB\r\n!\r\nC\r\n!\r\nD\r\n!\r\nE\r\n!\r\n");
  fake.files.Put("zelkam.inf", " 2 \r\n 3 \r\n");
  UpdateRotation(run);
  EXPECT_EQ(run.rotation.quote_index, 3);
  EXPECT_EQ(run.rotation.quote_count, 5);
  EXPECT_EQ(fake.files.Get("zelkam.inf"), " 3 \r\n 5 \r\n");
  EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  EXPECT_EQ(fake.files.locks_held(), 0);
  const std::vector<std::string> expected{"open-read Q.TXT",
                                          "lock",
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
  for (const auto& c : cases) {
    testing::FakePlatform f;
    zelkam::Run r(f.platform);
    r.settings.in_name = "Q.TXT";
    f.files.Put("Q.TXT", c.quotes);
    f.files.Put("zelkam.inf", c.state);
    UpdateRotation(r);
    EXPECT_EQ(f.files.Get("zelkam.inf"), c.written) << c.state;
  }
}

TEST_F(UpdateRotationTest, RecoveryWritesTheFreshStateTheSameDurableWay) {
  RecoverStateFile(run);
  EXPECT_EQ(fake.files.Get("zelkam.inf"), "0\r\n1\r\n");
  EXPECT_FALSE(fake.files.Has("zelkam.tmp"));
  EXPECT_EQ(run.step, StepNumber::kReadStateFile);
}

}  // namespace
}  // namespace zelkam
