#include "console/console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "testing/fake_platform.h"

namespace zelkam {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before the console, which keeps a reference to it: members are built in this order
  // and destroyed in reverse.
  testing::RecordingSink sink;
  Console console{sink};
};

TEST_F(ConsoleTest, ClearScreenFillsWithBlanksInCurrentColoursAndHomesCursor) {
  console.PrintText("junk", false);
  console.SetTextColour(14, 1);
  console.ClearScreen();
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      ASSERT_EQ(console.CellAt(r, c), (Cell{' ', MakeAttribute(14, 1)})) << r << "," << c;
    }
  }
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, ForegroundAloneKeepsTheBackground) {
  console.SetTextColour(7, 0);
  console.SetTextColour(13);
  console.PrintText("X", false);
  EXPECT_EQ(console.CellAt(1, 1), (Cell{'X', MakeAttribute(13, 0)}));
  console.SetTextColour(2, 4);
  console.SetTextColour(9);
  EXPECT_EQ(console.Background(), 4);
  EXPECT_EQ(console.Foreground(), 9);
}

TEST_F(ConsoleTest, FullWidthRowsFollowEachOtherWithoutEmptyRows) {
  console.PrintText(std::string(80, 'a'), true);
  // The 80th byte leaves the wrap pending, so the line end moves down just once. Wrapping at once
  // would put the cursor on row 3 here and leave an empty row between the two texts.
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
  console.PrintText(std::string(80, 'b'), true);
  EXPECT_EQ(console.RowText(1), std::string(80, 'a'));
  EXPECT_EQ(console.RowText(2), std::string(80, 'b'));
  EXPECT_EQ(console.CursorRow(), 3);
}

TEST_F(ConsoleTest, TextPastColumn80ContinuesOnTheNextRow) {
  console.MoveCursor(5, 78);
  console.PrintText("ABCDE", false);
  // A, B and C fill columns 78 to 80, D wraps to column 1 of row 6 and E follows, which leaves the
  // cursor at column 3. RowText counts from 0, so column 78 is index 77.
  EXPECT_EQ(console.RowText(5).substr(77), "ABC");
  EXPECT_EQ(console.RowText(6).substr(0, 2), "DE");
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(console.CursorColumn(), 3);
}

TEST_F(ConsoleTest, EmptyTextWithLineEndOnlyMovesDown) {
  console.MoveCursor(3, 10);
  console.PrintText("", true);
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.RowText(3), std::string(80, ' '));
}

TEST_F(ConsoleTest, LineEndOnTheBottomRowScrollsUp) {
  console.MoveCursor(25, 1);
  console.PrintText("last", true);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.RowText(24).substr(0, 4), "last");
  EXPECT_EQ(console.RowText(25), std::string(80, ' '));
}

TEST_F(ConsoleTest, BeepRingsTheBellAndShowsWhatWasDrawn) {
  console.Beep();
  EXPECT_EQ(sink.bells, 1);
  EXPECT_GE(sink.flushes, 1);
}

// A sink that lost its picture once (the program was stopped and continued): it keeps what it
// is sent, as a terminal would show it.
class ForgetfulSink final : public DisplaySink {
 public:
  void Clear(Attribute a) override { shown.fill(Cell{' ', a}); }
  void Put(int row, int column, Cell cell) override {
    shown[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)] = cell;
  }
  void ShowCursor(int row, int column) override { cursor = {row, column}; }
  void Bell() override {}
  void Flush() override {}
  // Reports the loss once and resets itself, so a single Flush repaints.
  bool LostPicture() override { return std::exchange(lost, false); }
  std::array<Cell, kScreenRows * kScreenColumns> shown{};
  std::pair<int, int> cursor;
  bool lost = false;
};

TEST(ConsoleRepaint, ASinkThatLostItsPictureGetsTheWholeScreenAtTheNextFlush) {
  ForgetfulSink sink;
  Console console(sink);
  console.SetTextColour(13, 0);
  console.MoveCursor(21, 11);
  console.PrintText("message", true);
  console.Flush();
  sink.shown.fill(Cell{'?', MakeAttribute(7, 0)});  // the shell wrote over it while stopped
  // Moved away so that the final cursor check passes only if the repaint sends the cursor as well
  // as the cells.
  sink.cursor = {1, 1};
  console.Flush();
  EXPECT_EQ(sink.shown[0].byte, '?');  // nothing is sent again unless the sink asks
  sink.lost = true;
  console.Flush();
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      ASSERT_EQ(sink.shown[static_cast<std::size_t>((r - 1) * kScreenColumns + c - 1)],
                console.CellAt(r, c))
          << r << "," << c;
    }
  }
  EXPECT_EQ(sink.cursor, (std::pair{22, 1}));
}

}  // namespace
}  // namespace zelkam
