// Shows the screen on a terminal with ECMA-48 sequences: cursor position, erase display, and
// SGR with explicit colours (foregrounds 0-15, backgrounds 0-7), glyphs in CP437 or UTF-8.
#pragma once

#include <string>

#include "console/console.h"
#include "console/cp437.h"

namespace zelkam {

class TerminalSink final : public DisplaySink {
 public:
  // Writes to `fd`, which stays open; output is buffered until Flush.
  TerminalSink(int fd, GlyphEncoding encoding);
  ~TerminalSink() override;

  void Clear(Attribute a) override;
  void Put(int row, int column, Cell cell) override;
  void ShowCursor(int row, int column) override;
  void Bell() override;
  void Flush() override;

  // The SGR sequence that selects attribute `a` (exposed for the tests).
  static std::string SgrFor(Attribute a);

 private:
  void MoveTo(int row, int column);
  void Select(Attribute a);

  int fd_;
  GlyphEncoding encoding_;
  std::string out_;
  int row_ = 0;  // where the terminal's cursor is; 0 when unknown
  int column_ = 0;
  int want_row_ = 1;  // where the model's cursor is
  int want_column_ = 1;
  int attribute_ = -1;  // the attribute selected on the terminal; -1 when unknown
};

}  // namespace zelkam
