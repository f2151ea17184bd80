#include <gtest/gtest.h>

#include <string>

#include "core/exit_status.h"
#include "run/run_program.h"
#include "testing/fake_platform.h"

namespace zelkam {
namespace {

using testing::FakePlatform;

// The show around a whole run, as the switches and the banner decision govern it.
TEST(RunShow, SwitchesGovernBannerChirpPauseAndCompletion) {
  const struct {
    const char* tail;
    bool banner;
    std::size_t tones;
    std::size_t pauses;
    bool message;
  } cases[] = {
      {"QUOTES.TXT TODAY BCYAN", true, 62 + 5, 1, true},
      {"QUOTES.TXT TODAY -", true, 0, 0, true},
      {"QUOTES.TXT TODAY NS", false, 62 + 5, 1, false},
      {"- QUOTES.TXT TODAY NS", false, 0, 0, false},
      {"NSQ.TXT OUT NS", true, 62 + 5, 1, false},  // the banner looks at the first "NS" only
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    fake.files.Put("QUOTES.TXT", "A\r\n!\r\n");
    fake.files.Put("NSQ.TXT", "A\r\n!\r\n");
    zelkam::Run run(fake.platform);
    run.command_tail = c.tail;
    ASSERT_EQ(RunProgram(run), kExitCompleted) << c.tail;
    EXPECT_EQ(fake.tones.tones().size(), c.tones) << c.tail;
    EXPECT_EQ(fake.keyboard.pauses().size(), c.pauses) << c.tail;
    // The run lasts exactly the banner's hold, the tones and the pauses.
    const double hold = c.banner ? 4 * kSecondsPerTick : 0;
    double tone_ticks = 0;
    for (const auto& tone : fake.tones.tones()) tone_ticks += tone.ticks;
    const double pauses = c.pauses != 0 ? 3.0 : 0.0;
    EXPECT_NEAR(fake.clock.now(), hold + tone_ticks * kSecondsPerTick + pauses, kSecondsPerTick / 8)
        << c.tail;
    EXPECT_NEAR(tone_ticks, c.tones == 0 ? 0 : 31 * 0.3 + 5 * 0.3, 1e-9) << c.tail;
    EXPECT_EQ(fake.console.RowText(21).find("Zelkam Generation Completed") != std::string::npos,
              c.message)
        << c.tail;
  }
}

// A run nobody sees (cron, a service) takes only the time of its work, failing or not.
TEST(RunShow, WithoutAScreenNothingWaitsAndNothingSounds) {
  const struct {
    const char* tail;
    int status;
  } cases[] = {{"QUOTES.TXT TODAY BCYAN", kExitCompleted}, {"MISSING.TXT TODAY", kExitErrorScreen}};
  for (const auto& c : cases) {
    FakePlatform fake;
    fake.sink.screen = false;
    fake.files.Put("QUOTES.TXT", "A\r\n!\r\n");
    zelkam::Run run(fake.platform);
    run.command_tail = c.tail;
    EXPECT_EQ(RunProgram(run), c.status) << c.tail;
    EXPECT_TRUE(fake.tones.tones().empty()) << c.tail;
    EXPECT_TRUE(fake.keyboard.pauses().empty()) << c.tail;
    EXPECT_EQ(fake.clock.now(), 0) << c.tail;
    // The screen model is kept all the same.
    EXPECT_EQ(fake.console.RowText(21).find("Zelkam Generation Completed") != std::string::npos,
              c.status == kExitCompleted)
        << c.tail;
  }
}

}  // namespace
}  // namespace zelkam
