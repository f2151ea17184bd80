#include "linux/posix_terminal_sink.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>

#include "linux/posix_io.h"
#include "linux/posix_terminal.h"

namespace zelkam {
namespace {

constexpr std::string_view kCsi = "\x1b[";        // control sequence introducer
constexpr std::string_view kEraseDisplay = "2J";  // ED 2: the whole screen
constexpr char kBell = '\a';

// PC colour numbers run blue-green-cyan-red-..., ANSI's run red-green-yellow-blue-...
constexpr std::array<int, 8> kAnsiColour{0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kSgrForeground = 30;        // 30-37
constexpr int kSgrBrightForeground = 90;  // 90-97, for PC colours 8-15
constexpr int kSgrBackground = 40;        // 40-47

}  // namespace

TerminalSink::TerminalSink(int fd, GlyphEncoding encoding)
    : fd_(fd), encoding_(encoding), continues_seen_(TimesContinued()) {
  NoteScreenInUse(fd);
  ReadSize();
}

void TerminalSink::ReadSize() {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    rows_ = kScreenRows;
    columns_ = kScreenColumns;
  } else {
    rows_ = std::min<int>(size.ws_row, kScreenRows);
    columns_ = std::min<int>(size.ws_col, kScreenColumns);
  }
}

TerminalSink::~TerminalSink() { Flush(); }

std::string TerminalSink::SgrFor(Attribute a) {
  const int fg = ForegroundOf(a);
  const int fg_code =
      fg < 8 ? kSgrForeground + kAnsiColour[fg] : kSgrBrightForeground + kAnsiColour[fg - 8];
  const int bg_code = kSgrBackground + kAnsiColour[BackgroundOf(a)];
  return std::string(kCsi) + "0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

void TerminalSink::Select(Attribute a) {
  if (attribute_ == a) return;
  out_ += SgrFor(a);
  attribute_ = a;
}

void TerminalSink::MoveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  out_ += kCsi;
  out_ += std::to_string(row) + ";" + std::to_string(column) + "H";  // CUP
  row_ = row;
  column_ = column;
}

void TerminalSink::Clear(Attribute a) {
  ReadSize();
  Select(a);  // erased cells take the current background
  out_ += kCsi;
  out_ += kEraseDisplay;
  row_ = column_ = 0;
}

void TerminalSink::Put(int row, int column, Cell cell) {
  if (row > rows_ || column > columns_) return;  // outside what the terminal shows
  MoveTo(row, column);
  Select(cell.attribute);
  AppendGlyph(out_, cell.byte, encoding_);
  // At the last column the terminal's own wrap rules take over: position explicitly next time.
  column_ = column_ >= columns_ ? 0 : column_ + 1;
}

void TerminalSink::ShowCursor(int row, int column) {
  want_row_ = row;
  want_column_ = column;
}

void TerminalSink::Bell() { out_ += kBell; }

void TerminalSink::Flush() {
  MoveTo(std::min(want_row_, rows_), std::min(want_column_, columns_));
  if (!out_.empty()) HideTypedKeys(fd_);  // keys typed from the first drawing on stay unseen
  WriteAll(fd_, out_);                    // a terminal gone away: the run goes on without a screen
  out_.clear();
}

bool TerminalSink::LostPicture() {
  const int continues = TimesContinued();
  if (continues == continues_seen_) return false;
  continues_seen_ = continues;
  // The terminal's cursor and colours are unknown too: everything is sent explicitly again.
  row_ = column_ = 0;
  attribute_ = -1;
  return true;
}

}  // namespace zelkam
