/*
 * Keeps a grid of character cells with a cursor and a current colour, and mirrors its changes to a
 * display sink. Because the grid holds the full picture, it can be scrolled, read back, or sent
 * again when the sink has lost its own.
 */
#include "console/console.h"

#include <algorithm>

namespace zelkam {

Console::Console(DisplaySink& sink) : sink_(sink) {}

void Console::ClearScreen() {
  cells_.fill(Cell{kBlankByte, attribute_});
  row_ = column_ = 1;
  sink_.Clear(attribute_);
  sink_.ShowCursor(row_, column_);
}

void Console::SetTextColour(int foreground) { SetTextColour(foreground, Background()); }

// Changes no cell on the screen: the new attribute applies to text printed, and blanks filled in,
// from here on.
void Console::SetTextColour(int foreground, int background) {
  attribute_ = MakeAttribute(foreground, background);
}

void Console::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
  sink_.ShowCursor(row_, column_);
}

void Console::PrintText(std::string_view text, bool line_end) {
  for (const char c : text) {
    // The wrap waits for the next byte. Text that exactly fills a row leaves column_ at
    // kScreenColumns + 1, so a following line end moves down one row, not two.
    if (column_ > kScreenColumns) NewLine();
    const Cell cell{static_cast<unsigned char>(c), attribute_};
    At(row_, column_) = cell;
    sink_.Put(row_, column_, cell);
    ++column_;
  }
  if (line_end) NewLine();
  sink_.ShowCursor(row_, CursorColumn());
}

void Console::NewLine() {
  column_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::ScrollUp() {
  // Copying forward onto itself works because the destination starts before the source.
  std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenColumns, cells_.end(), Cell{kBlankByte, attribute_});
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) sink_.Put(r, c, At(r, c));
  }
}

void Console::Beep() {
  sink_.Bell();
  Flush();
}

// A lost picture is redrawn before the flush, so the redraw goes out with it.
void Console::Flush() {
  if (sink_.LostPicture()) Repaint();
  sink_.Flush();
}

void Console::Repaint() {
  sink_.Clear(attribute_);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) sink_.Put(r, c, At(r, c));
  }
  sink_.ShowCursor(row_, CursorColumn());
}

Cell Console::CellAt(int row, int column) const { return cells_[Index(row, column)]; }

// Gives the full row width, trailing blanks included, as raw screen bytes.
std::string Console::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) text += static_cast<char>(CellAt(row, c).byte);
  return text;
}

}  // namespace zelkam
