/*
 * Checks the error screen against fakes, both as drawn and as reported. The drawing is gone by the
 * time ShowErrorScreen returns, so the fixture's tests install a keyboard whose Pause, called
 * while the screen still stands, copies it for the assertions to read. The last two tests need no
 * copy: one records the order of the report calls, the other uses the fake keyboard and clock to
 * end the pause early.
 */
#include "run/error_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

// A keyboard that copies the screen when the pause starts: that is what the user sees.
class SnapshotKeyboard final : public Keyboard {
 public:
  SnapshotKeyboard(Console& console, std::vector<std::string>& rows, double& paused)
      : console_(console), rows_(rows), paused_(paused) {}
  bool Pause(double seconds) override {
    paused_ = seconds;
    for (int r = 1; r <= kScreenRows; ++r) rows_.push_back(console_.RowText(r));
    // Read during the pause, because the default colours are back before ShowErrorScreen returns;
    // cell (12, 3) is the first letter of the error line.
    colours_ok_ = console_.CellAt(12, 3).attribute == MakeAttribute(13, 2);
    return false;
  }
  bool colours_ok_ = false;

 private:
  Console& console_;
  std::vector<std::string>& rows_;
  double& paused_;
};

class DrawnErrorScreenTest : public ::testing::Test {
 protected:
  void Show(const std::string& command_text, ErrorNumber error, StepNumber step) {
    run.command_text = command_text;
    ShowErrorScreen(run, Failure(error), step);
  }
  // Turns the console's 1-based row and column into indexes: row 12, column 3 is rows[11] from
  // offset 2. Valid only after Show, since rows is empty until the pause.
  std::string At(int row, int column, std::size_t length) const {
    return rows[row - 1].substr(column - 1, length);
  }
  // The order of these members matters: keyboard binds to fake, rows and paused, platform to
  // keyboard, and run to platform, so each must be declared after what it refers to.
  testing::FakePlatform fake;
  std::vector<std::string> rows;
  double paused = 0;
  SnapshotKeyboard keyboard{fake.console, rows, paused};
  Platform platform{fake.files, fake.console, keyboard, fake.clock, fake.tones, fake.report};
  zelkam::Run run{platform};
};

TEST_F(DrawnErrorScreenTest, FileNotFoundShowsHintAndCommandLine) {
  Show("NONE.TXT OUT", ErrorNumber::kFileNotFound, StepNumber::kCountSeparators);
  // NumberText puts a blank on both sides of the number, hence two blanks before 500 and one
  // before the colon.
  const std::string first = "An ERROR has occurred at line  500 : check Zelkam documentation!";
  EXPECT_EQ(At(12, 3, first.size()), first);
  EXPECT_EQ(At(12, 1, 2), "  ");
  EXPECT_EQ(At(14, 25, 16), "Error number  53");
  const std::string hint = "File Not Found Error: probably mistake in path or file name";
  EXPECT_EQ(At(16, 3, hint.size()), hint);
  EXPECT_EQ(At(18, 3, 34), "Current Command Line: NONE.TXT OUT");
  EXPECT_EQ(paused, 7);
  // One beep comes before the drawing, one after the pause.
  EXPECT_EQ(fake.sink.bells, 2);
  // Afterwards the screen is cleared in the default colours.
  EXPECT_EQ(fake.console.RowText(12), std::string(80, ' '));
  EXPECT_EQ(fake.console.Foreground(), 7);
  EXPECT_EQ(fake.report.lines, (std::vector<std::string>{first, "Error number  53 ", hint,
                                                         "Current Command Line: NONE.TXT OUT"}));
}

TEST_F(DrawnErrorScreenTest, EmptyCommandLineSaysSoOnRow16) {
  Show("", ErrorNumber::kIllegalFunctionCall, StepNumber::kParseCommandLine);
  EXPECT_EQ(At(12, 3, 36), "An ERROR has occurred at line  200 :");
  EXPECT_EQ(At(14, 25, 16), "Error number  5 ");
  EXPECT_EQ(At(16, 3, 42), "There are no command parameters specified!");
  // rows[17] is row 18, where the command line would stand.
  EXPECT_EQ(rows[17], std::string(80, ' '));
}

TEST_F(DrawnErrorScreenTest, HintsByErrorNumber) {
  // kInputPastEndOfFile stands for the errors without a case of their own, which share the default
  // text.
  const std::pair<ErrorNumber, std::string> cases[] = {
      {ErrorNumber::kIllegalFunctionCall,
       "Illegal function call: check command line, paths and file names"},
      {ErrorNumber::kOutOfMemory, "Out of memory: optimize memory"},
      {ErrorNumber::kInputPastEndOfFile, "Contact Zelkam Author!"},
      {ErrorNumber::kBadFileNameOrNumber, std::string(60, ' ')},  // 52 has no hint row
  };
  for (const auto& [error, hint] : cases) {
    // Each Show appends another screen and At reads from the front; without this the second case
    // would be checked against the first case's rows.
    rows.clear();
    Show("Q.TXT OUT", error, StepNumber::kReadStateFile);
    EXPECT_EQ(At(16, 3, hint.size()), hint) << ToInt(error);
    EXPECT_EQ(At(18, 3, 31), "Current Command Line: Q.TXT OUT");
  }
}

TEST_F(DrawnErrorScreenTest, AUtf8CommandLineShowsAsItsCharactersOneCellEach) {
  // s-acute (no CP437 glyph: its stand-in), e-acute (CP437 0x82), U+009B (a C1 control), a lone
  // 0x9B (no UTF-8: its own glyph), ESC (a control byte: its glyph), the euro (a stand-in of
  // three letters, so no one cell: "?").
  const std::string text = "CYTATY-\xC5\x9BWIATA.TXT \xC3\xA9\xC2\x9B\x9B\x1B\xE2\x82\xAC";
  Show(text, ErrorNumber::kFileNotFound, StepNumber::kCountSeparators);
  EXPECT_EQ(At(18, 3, 40), "Current Command Line: CYTATY-sWIATA.TXT ");
  // The cells after the plain part: offset 2 for column 3 plus the 40 characters checked above
  // make 42. The closing blank shows that the euro took one cell, not three.
  const unsigned char cells[] = {0x82, '?', 0x9B, 0x1B, '?', ' '};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(rows[17][42 + i]), cells[i]) << i;
  }
  // The log has the command line as it was given.
  EXPECT_EQ(fake.report.lines.back(), "Current Command Line: " + text);
}

TEST_F(DrawnErrorScreenTest, DrawsOverTheScreenInItsCurrentColours) {
  fake.console.PrintText("keep", false);
  fake.console.SetTextColour(13, 2);
  Show("Q", ErrorNumber::kFileNotFound, StepNumber::kCountSeparators);
  EXPECT_EQ(At(1, 1, 4), "keep");
  EXPECT_TRUE(keyboard.colours_ok_);
}

// Records the order of what is reported, and whether the screen was clear at each note.
class OrderReport final : public ErrorReport {
 public:
  explicit OrderReport(Console& console) : console_(console) {}
  void Line(std::string_view text) override { events.push_back("line " + std::string(text)); }
  void Note(std::string_view text) override {
    // Row 12 holds the error line while the screen is up, so a blank row 12 means it has been
    // cleared.
    const bool clear = console_.RowText(12) == std::string(80, ' ');
    events.push_back((clear ? "note on a clear screen " : "note ") + std::string(text));
  }
  void Fatal(std::string_view) override {}
  std::string AccessAdvice(std::string_view, FileAccess) override { return {}; }
  std::string SpaceAdvice(std::string_view name) override {
    return "free some space where " + std::string(name) + " goes";
  }
  std::vector<std::string> events;

 private:
  Console& console_;
};

TEST(ErrorScreen, TheSummaryAndTheAdviceFollowOnceTheScreenHasCleared) {
  testing::FakePlatform f;
  OrderReport report(f.console);
  Platform platform{f.files, f.console, f.keyboard, f.clock, f.tones, report};
  zelkam::Run r(platform);
  r.command_text = "QUOTES.TXT TODAY";
  ShowErrorScreen(r, Failure(ErrorNumber::kDiskFull, "No space left on device", "TODAY.ASC"),
                  StepNumber::kWriteAscFile);
  // Disk full has no hint of its own, so the default one appears. The whole advice line would take
  // 80 columns and is broken at its last blank, after 75; the rest gets the prefix again.
  const std::vector<std::string> expected{
      "line An ERROR has occurred at line  110 : check Zelkam documentation!",
      "line Error number  61 ",
      "line Contact Zelkam Author!",
      "line Current Command Line: QUOTES.TXT TODAY",
      "note on a clear screen zelkam: error 61 (Disk full) at line 110 (see man zelkam, ERRORS)",
      "note on a clear screen zelkam: TODAY.ASC: No space left on device; free some space where "
      "TODAY.ASC",
      "note on a clear screen zelkam: goes",
  };
  EXPECT_EQ(report.events, expected);
}

TEST(ErrorScreen, AKeyEndsThePauseEarly) {
  testing::FakePlatform f;
  zelkam::Run r(f.platform);
  r.command_text = "Q";
  f.keyboard.PressKeyAt(1.5);
  ShowErrorScreen(r, Failure(ErrorNumber::kFileNotFound), StepNumber::kCountSeparators);
  ASSERT_EQ(f.keyboard.pauses().size(), 1u);
  EXPECT_TRUE(f.keyboard.pauses()[0].ended_by_key);
  // The fake clock stands at the key press, short of the full 7 seconds.
  EXPECT_DOUBLE_EQ(f.clock.now(), 1.5);
  EXPECT_EQ(f.sink.bells, 2);
}

}  // namespace
}  // namespace zelkam
