// The 80x25 colour text screen. The cell model here is the truth: every operation updates it
// and forwards the change to a display sink (a terminal, or nothing when there is none).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelkam {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kDefaultForeground = 7;  // light grey
inline constexpr int kDefaultBackground = 0;  // black
inline constexpr unsigned char kBlankByte = ' ';

// Foreground 0-15 in the low nibble, background 0-7 in the high one, as PC text mode keeps it.
using Attribute = std::uint8_t;
constexpr Attribute MakeAttribute(int foreground, int background) {
  return static_cast<Attribute>(((background & 0x7) << 4) | (foreground & 0xF));
}
constexpr int ForegroundOf(Attribute a) { return a & 0xF; }
constexpr int BackgroundOf(Attribute a) { return (a >> 4) & 0x7; }

struct Cell {
  unsigned char byte = kBlankByte;  // shown with its code page 437 glyph
  Attribute attribute = MakeAttribute(kDefaultForeground, kDefaultBackground);
  bool operator==(const Cell&) const = default;
};

// Where the screen is shown. Rows and columns are 1-based.
class DisplaySink {
 public:
  DisplaySink() = default;
  DisplaySink(const DisplaySink&) = delete;
  DisplaySink& operator=(const DisplaySink&) = delete;
  virtual ~DisplaySink() = default;

  // Every cell became a blank in attribute `a`.
  virtual void Clear(Attribute a) = 0;
  // One cell changed.
  virtual void Put(int row, int column, Cell cell) = 0;
  // The cursor now stands at this cell.
  virtual void ShowCursor(int row, int column) = 0;
  // Sound the console bell.
  virtual void Bell() = 0;
  // Make everything so far visible; called before every wait and at exit.
  virtual void Flush() = 0;
  // Whether what is drawn is seen at all: false for the sink of a run without a screen.
  virtual bool Shows() const { return true; }
  // Whether the picture shown may no longer be what was sent (the program was stopped and the
  // shell used the terminal): the console then sends the whole screen again. Asked at Flush.
  virtual bool LostPicture() { return false; }
};

// The sink when standard output is not a terminal: nothing is shown.
class NullDisplaySink final : public DisplaySink {
 public:
  void Clear(Attribute) override {}
  void Put(int, int, Cell) override {}
  void ShowCursor(int, int) override {}
  void Bell() override {}
  void Flush() override {}
  bool Shows() const override { return false; }
};

class Console {
 public:
  explicit Console(DisplaySink& sink);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Every cell becomes a blank in the current colours; the cursor goes to row 1, column 1.
  void ClearScreen();
  // Sets the colours of what is written next; the one-argument form keeps the background.
  void SetTextColour(int foreground);
  void SetTextColour(int foreground, int background);
  // Puts the cursor at the cell (clamped to the screen).
  void MoveCursor(int row, int column);
  // Writes the bytes from the cursor rightward, continuing at column 1 of the next row past
  // column 80; with `line_end` the cursor then goes to column 1 of the next row (once, also
  // after a text that ended exactly at column 80). Below row 25 the screen scrolls up.
  void PrintText(std::string_view text, bool line_end);
  // Sounds the console bell.
  void Beep();
  // Makes everything drawn so far visible; the whole screen again where the sink lost it.
  void Flush();
  // Whether the run has a screen: false when nothing drawn is seen (standard output is not a
  // terminal, or a terminal that cannot show the screen). Without one, no pause waits and no
  // tone plays (platform/platform.h), for nobody would notice them.
  bool HasScreen() const { return sink_.Shows(); }

  // What the screen holds; rows and columns are 1-based.
  Cell CellAt(int row, int column) const;
  std::string RowText(int row) const;  // the 80 bytes of a row
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_ > kScreenColumns ? kScreenColumns : column_; }
  int Foreground() const { return ForegroundOf(attribute_); }
  int Background() const { return BackgroundOf(attribute_); }

 private:
  void NewLine();
  void ScrollUp();
  void Repaint();
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }

  DisplaySink& sink_;
  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  Attribute attribute_ = MakeAttribute(kDefaultForeground, kDefaultBackground);
  int row_ = 1;
  int column_ = 1;  // 81 after a byte was written at column 80: the wrap waits for the next byte
};

}  // namespace zelkam
