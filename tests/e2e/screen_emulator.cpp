/*
 * Replays a program's terminal output byte by byte into a grid of glyphs and colours that a test
 * can query. Feed runs a small state machine whose state, parameters and partly read UTF-8 glyph
 * persist between calls, so output may be cut anywhere, even inside an escape sequence. Glyphs go
 * through Put and finished control sequences through Csi, which share one cursor and one pair of
 * current colours. Rows and columns count from 1, the grid's indexes from 0.
 */
#include "screen_emulator.h"

#include <algorithm>
#include <sstream>

#include "console/cp437.h"

namespace zelkam::e2e {
namespace {

// ANSI colour k is PC colour kPcColour[k].
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An empty item counts as 0 and the result always holds a number, so Csi can read n[0] unchecked:
// "" gives {0}, ";5" gives {0, 5}.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> numbers;
  std::stringstream s(params);
  std::string item;
  while (std::getline(s, item, ';')) numbers.push_back(item.empty() ? 0 : std::stoi(item));
  if (numbers.empty()) numbers.push_back(0);
  return numbers;
}

}  // namespace

std::string Utf8Glyphs(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) AppendGlyph(out, static_cast<unsigned char>(c), GlyphEncoding::kUtf8);
  return out;
}

ScreenEmulator::ScreenEmulator(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(rows, std::vector<ScreenCell>(columns)) {}

void ScreenEmulator::Feed(const std::string& bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kEscape:
        state_ = c == '[' ? State::kCsi : State::kText;
        params_.clear();
        continue;
      case State::kCsi:
        if ((b >= '0' && b <= '9') || c == ';' || c == '?') {
          params_ += c;
        } else {
          Csi(c, params_);
          state_ = State::kText;
        }
        continue;
      case State::kText:
        break;
    }
    if (utf8_left_ > 0) {
      pending_utf8_ += c;
      if (--utf8_left_ == 0) Put(pending_utf8_);
      continue;
    }
    if (c == '\x1b') {
      state_ = State::kEscape;
    } else if (c == '\a') {
      std::vector<std::string> rows;
      for (int r = 1; r <= rows_; ++r) rows.push_back(RowText(r));
      at_bell_.push_back(rows);
    } else if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      LineFeed();
    } else if (b >= 0xC0) {
      pending_utf8_ = std::string(1, c);
      // The lead byte tells how many bytes must still come: after 0xE2 it is 2, so the third byte
      // completes the glyph.
      utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    } else if (b >= 0x20) {
      Put(std::string(1, c));
    }
  }
}

void ScreenEmulator::Put(const std::string& glyph) {
  if (column_ > columns_) {  // the wrap waits for the next glyph
    column_ = 1;
    LineFeed();
  }
  cells_[row_ - 1][column_ - 1] = ScreenCell{glyph, foreground_, background_};
  // A glyph in column 80 of 80 leaves 81 here, so a CR LF after a full row moves down one row, not
  // two.
  ++column_;
}

void ScreenEmulator::LineFeed() {
  if (row_ < rows_) {
    ++row_;
  } else {  // past the bottom row the screen scrolls up
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_);
  }
}

void ScreenEmulator::Csi(char final, const std::string& params) {
  const std::vector<int> n = Numbers(params);
  switch (final) {
    case 'H':
      // Missing or zero coordinates mean 1, and larger ones stop at the edge: "30;5" on 25 rows
      // lands on row 25, column 5.
      row_ = std::clamp(n.size() > 0 && n[0] > 0 ? n[0] : 1, 1, rows_);
      column_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, columns_);
      break;
    case 'J':
      if (n[0] == 2) {
        for (auto& row : cells_) {
          for (auto& cell : row) cell = ScreenCell{" ", foreground_, background_};
        }
      }
      break;
    case 'm':
      for (const int p : n) {
        if (p == 0) {
          foreground_ = 7;
          background_ = 0;
        } else if (p >= 30 && p <= 37) {
          foreground_ = kPcColour[p - 30];
        } else if (p >= 90 && p <= 97) {
          // Bright colours are the plain ones plus 8: 91 gives 8 + 4 = 12.
          foreground_ = 8 + kPcColour[p - 90];
        } else if (p >= 40 && p <= 47) {
          background_ = kPcColour[p - 40];
        }
      }
      break;
    default:
      break;
  }
}

std::string ScreenEmulator::RowText(int row) const {
  std::string text;
  for (const ScreenCell& cell : cells_[row - 1]) text += cell.glyph;
  return text;
}

}  // namespace zelkam::e2e
