// Shows the screen on a terminal with ECMA-48 sequences: cursor position, erase display, and
// SGR with explicit colours (foregrounds 0-15, backgrounds 0-7), glyphs in CP437 or UTF-8. A
// terminal smaller than 80x25 shows the part of the screen that fits, a larger one the screen at
// its top left.
#pragma once

#include <string>

#include "console/console.h"
#include "console/cp437.h"

namespace zelkam {

class TerminalSink final : public DisplaySink {
 public:
  // Writes to `fd`, which stays open; output is buffered until Flush. The terminal's size is
  // read now and at every Clear; where it cannot be read, 80x25 is assumed.
  TerminalSink(int fd, GlyphEncoding encoding);
  ~TerminalSink() override;

  void Clear(Attribute a) override;
  void Put(int row, int column, Cell cell) override;
  void ShowCursor(int row, int column) override;
  void Bell() override;
  void Flush() override;
  // True once after each time the program was continued from a stop.
  bool LostPicture() override;

  // The SGR sequence that selects attribute `a` (exposed for the tests).
  static std::string SgrFor(Attribute a);

 private:
  void MoveTo(int row, int column);
  void Select(Attribute a);
  void ReadSize();

  int fd_;
  GlyphEncoding encoding_;
  std::string out_;
  int row_ = 0;  // where the terminal's cursor is; 0 when unknown
  int column_ = 0;
  int want_row_ = 1;  // where the model's cursor is
  int want_column_ = 1;
  int attribute_ = -1;      // the attribute selected on the terminal; -1 when unknown
  int rows_ = kScreenRows;  // the part of the screen the terminal shows
  int columns_ = kScreenColumns;
  int continues_seen_;  // TimesContinued() when the picture was last known whole
};

}  // namespace zelkam
