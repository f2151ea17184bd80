// A small terminal for the tests: enough of ECMA-48 (CUP, ED, SGR, autowrap) to show what a
// person would see on an 80x25 screen, in PC colour numbers.
#pragma once

#include <string>
#include <vector>

namespace zelkam::e2e {

struct ScreenCell {
  std::string glyph = " ";  // UTF-8
  int foreground = 7;
  int background = 0;
};

// How a UTF-8 terminal shows CP437 bytes: each as its glyph in UTF-8.
std::string Utf8Glyphs(const std::string& cp437);

class ScreenEmulator {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // A terminal of `rows` by `columns`: the cursor stays inside it as a real one's does.
  explicit ScreenEmulator(int rows = kRows, int columns = kColumns);
  // Feeds bytes the program wrote; every BEL keeps a copy of the screen as it was then.
  void Feed(const std::string& bytes);

  std::string RowText(int row) const;  // 1-based, UTF-8, a glyph a column
  const ScreenCell& Cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_ > columns_ ? columns_ : column_; }
  const std::vector<std::vector<std::string>>& screens_at_bell() const { return at_bell_; }

 private:
  void Csi(char final, const std::string& params);
  void Put(const std::string& glyph);
  void LineFeed();

  int rows_;
  int columns_;
  std::vector<std::vector<ScreenCell>> cells_;
  std::vector<std::vector<std::string>> at_bell_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string params_;
  std::string pending_utf8_;
  int utf8_left_ = 0;
};

}  // namespace zelkam::e2e
