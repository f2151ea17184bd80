#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "core/version.h"
#include "screens/banner.h"
#include "screens/completion.h"
#include "screens/startup_chirp.h"
#include "testing/fake_platform.h"

namespace zelkam {
namespace {

using testing::FakePlatform;

TEST(Logo, RowsAreFullWidthOfBlanksAndBlocksOnly) {
  const auto& logo = LogoRows();
  for (int r = 0; r < kLogoRows; ++r) {
    ASSERT_EQ(logo[r].size(), 80u) << r;
    std::string row = logo[r];
    if (r == 4) {
      const std::string version = "Version " + std::string(kProgramVersion);
      EXPECT_EQ(row.substr(54, version.size()), version);
      row.replace(54, version.size(), version.size(), ' ');
    }
    for (const char c : row) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b == 32 || b == 177 || b == 219 || b == 220 || b == 223) << r << ": " << int(b);
    }
  }
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(logo[r].substr(0, 2), "  ") << r;
    EXPECT_NE(logo[r].find_first_not_of(' '), std::string::npos);
    // The six letters stand in columns 3-49, with a blank column after each.
    for (const int gap : {10, 18, 26, 34, 42, 50}) EXPECT_EQ(logo[r][gap - 1], ' ') << r;
    // The strokes are pairs of shade cells: every run of them has an even length.
    std::size_t run = 0;
    for (std::size_t c = 0; c <= 50; ++c) {
      if (c < 50 && static_cast<unsigned char>(logo[r][c]) == 177) {
        ++run;
      } else {
        EXPECT_EQ(run % 2, 0u) << "row " << r + 1 << ", before column " << c + 1;
        run = 0;
      }
    }
  }
  EXPECT_EQ(logo[5].substr(0, 3), "   ");
  EXPECT_EQ(logo[5].find_first_not_of(std::string("\xdf ", 2)), std::string::npos);
}

TEST(Banner, DrawsRowsOneToTenInTheirColoursAndHolds) {
  FakePlatform fake;
  fake.console.PrintText("old", false);
  ShowBanner(fake.platform);
  Console& console = fake.console;
  const auto& logo = LogoRows();
  const int colours[] = {7, 11, 11, 11, 10, 12, 13, 14, 14, 14};
  for (int row = 1; row <= 10; ++row) {
    const std::string expected = row >= 4 && row <= 9 ? logo[row - 4] : std::string(80, ' ');
    EXPECT_EQ(console.RowText(row), expected) << row;
    if (row >= 3) {  // rows 1 and 2 are only moved over
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(ForegroundOf(console.CellAt(row, c).attribute), colours[row - 1]) << row;
        ASSERT_EQ(BackgroundOf(console.CellAt(row, c).attribute), 0);
      }
    }
  }
  EXPECT_EQ(console.CursorRow(), 11);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Foreground(), 14);
  // Held until the first tick at least 0.2 s later (tick 4), and not much past it.
  EXPECT_GE(fake.clock.now(), 4 * kSecondsPerTick);
  EXPECT_LT(fake.clock.now(), 4 * kSecondsPerTick + kSecondsPerTick / 8);
  EXPECT_TRUE(fake.keyboard.pauses().empty());
}

TEST(StartupChirp, SweepsWithClicksThenPausesThreeSeconds) {
  FakePlatform fake;
  fake.keyboard.PressKeyAt(0.75 + 1.0);
  PlayStartupChirp(fake.platform);
  const auto& tones = fake.tones.tones();
  ASSERT_EQ(tones.size(), 62u);
  for (int p = 10; p <= 40; ++p) {
    EXPECT_EQ(tones[2 * (p - 10)], (Tone{p * 40.0, 0.1}));
    EXPECT_EQ(tones[2 * (p - 10) + 1], (Tone{13000.0, 0.2}));
  }
  EXPECT_EQ(fake.tones.patterns(), std::vector<std::size_t>{62});  // one stream, then the pause
  ASSERT_EQ(fake.keyboard.pauses().size(), 1u);
  EXPECT_EQ(fake.keyboard.pauses()[0].requested, 3);
  EXPECT_TRUE(fake.keyboard.pauses()[0].ended_by_key);
  EXPECT_DOUBLE_EQ(fake.clock.now(), 1.75);
}

struct CompletionCase {
  bool quiet;
  bool no_screen;
  int beeps;
  bool message;
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
  *os << (c.quiet ? "quiet" : "sound") << (c.no_screen ? ", no screen" : "");
}

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, SlidesTheMessageAlongRow21) {
  const CompletionCase& c = GetParam();
  FakePlatform fake;
  fake.console.PrintText("old", false);
  ShowCompletion(fake.platform, {c.quiet, c.no_screen});
  EXPECT_EQ(fake.tones.tones(), std::vector<Tone>(c.beeps, Tone{7000, 0.3}));
  EXPECT_EQ(fake.tones.patterns().size(), c.beeps > 0 ? 1u : 0u);
  Console& console = fake.console;
  if (c.message) {
    EXPECT_EQ(console.RowText(21),
              std::string(22, ' ') + std::string(kCompletionMessage) + std::string(28, ' '));
    for (int col = 11; col <= 52; ++col) {
      EXPECT_EQ(ForegroundOf(console.CellAt(21, col).attribute), 13) << col;
    }
    EXPECT_EQ(console.CellAt(22, 1), (Cell{' ', MakeAttribute(7, 0)}));
    EXPECT_EQ(console.CursorRow(), 23);
  } else {
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.RowText(row), std::string(80, ' '));
    EXPECT_EQ(console.CursorRow(), 1);
  }
  EXPECT_EQ(console.CursorColumn(), 1);
}

// A speaker that notes what row 21 shows whenever a beep starts: the previous pass's drawing.
class RowAtEachBeep final : public ToneSink {
 public:
  explicit RowAtEachBeep(Console& console) : console_(console) {}
  void PlayPattern(std::span<const Tone> tones, const ToneHeard& heard) override {
    for (std::size_t i = 0; i < tones.size(); ++i) {
      rows.push_back(console_.RowText(21));
      heard(i);
    }
  }
  std::vector<std::string> rows;

 private:
  Console& console_;
};

TEST(Completion, EachPassDrawsTheMessageThreeColumnsFurtherRight) {
  FakePlatform fake;
  RowAtEachBeep beeps(fake.console);
  Platform platform{fake.files, fake.console, fake.keyboard, fake.clock, beeps, fake.report};
  ShowCompletion(platform, {});
  beeps.rows.push_back(fake.console.RowText(21));  // after the last pass
  ASSERT_EQ(beeps.rows.size(), 6u);
  EXPECT_EQ(beeps.rows[0], std::string(80, ' '));  // the first beep sounds on a cleared screen
  for (int pass = 1; pass <= 5; ++pass) {
    const int x = 11 + 3 * (pass - 1);
    const std::string row = beeps.rows[pass];
    EXPECT_EQ(row.find("Zelkam"), static_cast<std::size_t>(x + 2)) << pass;  // after 3 blanks
    EXPECT_EQ(row.substr(0, x + 2), std::string(x + 2, ' ')) << pass;
  }
}

// On a sound device that plays in real time (tones paced by its playback position).
constexpr double kBeepSeconds = 0.3 * kSecondsPerTick;  // about 16.5 ms

// A screen that notes when row 21 is drawn.
class TimedRow final : public DisplaySink {
 public:
  explicit TimedRow(testing::FakeClock& clock) : clock_(clock) {}
  void Clear(Attribute) override {}
  void Put(int row, int column, Cell) override {
    if (row == 21 && column == 26) drawn_at.push_back(clock_.now());  // the message's "Z"
  }
  void ShowCursor(int, int) override {}
  void Bell() override {}
  void Flush() override {}
  std::vector<double> drawn_at;

 private:
  testing::FakeClock& clock_;
};

// The completion slides with its beeps: each pass is drawn as the device's clock says its beep
// has been heard, not as the beeps are handed over (all of them fit in the device's buffer).
TEST(PacedShow, EachCompletionPassIsDrawnAsItsBeepHasBeenHeard) {
  testing::PacedFakePlatform f;
  TimedRow row(f.fake.clock);
  Console console(row);
  Platform platform{f.fake.files, console, f.fake.keyboard, f.fake.clock, f.tones, f.fake.report};
  ShowCompletion(platform, {});
  ASSERT_EQ(row.drawn_at.size(), 5u);
  ASSERT_EQ(f.device->start_times().size(), 1u);
  const double start = f.device->start_times()[0];
  for (std::size_t pass = 0; pass < 5; ++pass) {
    const double beep_end = start + PacedToneSink::kLeadInSeconds +
                            std::floor((pass + 1) * kBeepSeconds * 48000) / 48000;
    EXPECT_GE(row.drawn_at[pass], beep_end - 1e-9) << pass;
    EXPECT_LE(row.drawn_at[pass], beep_end + 0.0011) << pass;
  }
  EXPECT_EQ(f.device->gaps(), 0);
  // The buffer was full when it began to play.
  EXPECT_EQ(f.device->start_fills()[0], testing::FakeSampleDevice::kBufferFrames);
}

// The sweep's 62 tones reach the device as one stream, in its own time, and the pause begins
// once the device has played it.
TEST(PacedShow, TheSweepPlaysWithoutAGapInRealTime) {
  testing::PacedFakePlatform f;
  PlayStartupChirp(f.platform);
  EXPECT_EQ(f.device->gaps(), 0);
  EXPECT_EQ(f.device->streams(), 1);
  EXPECT_EQ(f.device->start_fills()[0], testing::FakeSampleDevice::kBufferFrames);
  const double sweep = PacedToneSink::kLeadInSeconds + 31 * 0.3 * kSecondsPerTick;
  EXPECT_NEAR(static_cast<double>(f.device->written().size()),
              (sweep + PacedToneSink::kTailSeconds) * testing::FakeSampleDevice::kRate, 1.0);
  ASSERT_EQ(f.fake.keyboard.pauses().size(), 1u);
  EXPECT_NEAR(f.fake.clock.now(), sweep + PacedToneSink::kSettleSeconds + 3, 0.002);
}

// A sound server stopped in the middle of the sweep costs at most a quarter of a second and a
// tick; the rest of the run is timed silence, and the completion slides all the same.
TEST(PacedShow, AServerThatStopsDuringTheSweepIsGivenUp) {
  testing::PacedFakePlatform f;
  f.device->StallAt(0.3);
  PlayStartupChirp(f.platform);
  const double sweep = PacedToneSink::kLeadInSeconds + 31 * 0.3 * kSecondsPerTick;
  EXPECT_LE(f.fake.clock.now() - 3,
            sweep + PacedToneSink::kGiveUpAfter + kSecondsPerTick + PacedToneSink::kLongestWait);
  EXPECT_TRUE(f.tones.GivenUp());
  EXPECT_TRUE(f.device->abandoned());
  const std::size_t written = f.device->written().size();
  TimedRow row(f.fake.clock);
  Console console(row);
  Platform platform{f.fake.files, console, f.fake.keyboard, f.fake.clock, f.tones, f.fake.report};
  const double before = f.fake.clock.now();
  ShowCompletion(platform, {});
  EXPECT_EQ(f.device->written().size(), written);
  ASSERT_EQ(row.drawn_at.size(), 5u);
  for (std::size_t pass = 0; pass < 5; ++pass) {
    EXPECT_NEAR(row.drawn_at[pass] - before, (pass + 1) * kBeepSeconds, 1e-9) << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, CompletionTest,
                         ::testing::Values(CompletionCase{false, false, 5, true},
                                           CompletionCase{true, false, 0, true},
                                           CompletionCase{false, true, 5, false},
                                           CompletionCase{true, true, 0, false}));

}  // namespace
}  // namespace zelkam
