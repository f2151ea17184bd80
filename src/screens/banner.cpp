#include "screens/banner.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/version.h"

namespace zelkam {
namespace {

constexpr double kHoldSeconds = 0.2;
constexpr int kLetterWidth = 7;
constexpr int kLetterHeight = 5;
constexpr std::size_t kFirstColumn = 3;                // two leading blanks
constexpr std::size_t kVersionColumn = 55;             // on logo row 5
constexpr std::string_view kVersionWord = "Version ";  // then the version: "Version 2.0"

constexpr unsigned char kShade = 177;      // medium shade: the strokes
constexpr unsigned char kFull = 219;       // full block: the shadow beside a stroke
constexpr unsigned char kLowerHalf = 220;  // lower half block
constexpr unsigned char kUpperHalf = 223;  // upper half block: the shadow below the letters

// The letters as drawn: '#' stroke, 'B' full block, 'l' lower half, 'u' upper half.
constexpr std::array<std::array<std::string_view, kLetterHeight>, 6> kLetters{{
    {"######B", "   ##Bu", "  ##Bu ", "##Bu   ", "######B"},  // Z
    {"######B", "##Buuuu", "####B  ", "##Buuuu", "######B"},  // E
    {"##B    ", "##B    ", "##B    ", "##B    ", "######B"},  // L
    {"##B ##B", "##B##Bu", "####B  ", "##B##Bl", "##B ##B"},  // K
    {" ####B ", "##B ##B", "######B", "##B ##B", "##B ##B"},  // A
    {"##l l##", "######B", "##Bu##B", "##B ##B", "##B ##B"},  // M
}};

unsigned char CellByte(char art) {
  switch (art) {
    case '#':
      return kShade;
    case 'B':
      return kFull;
    case 'l':
      return kLowerHalf;
    case 'u':
      return kUpperHalf;
    default:
      return ' ';
  }
}

std::array<std::string, kLogoRows> BuildLogo() {
  std::array<std::string, kLogoRows> rows;
  for (std::string& row : rows) row.assign(kScreenColumns, ' ');
  for (std::size_t letter = 0; letter < kLetters.size(); ++letter) {
    const std::size_t left = kFirstColumn - 1 + letter * (kLetterWidth + 1);
    for (int r = 0; r < kLetterHeight; ++r) {
      const std::string_view art = kLetters[letter][r];
      for (std::size_t c = 0; c < art.size() && c < kLetterWidth; ++c) {
        rows[r][left + c] = static_cast<char>(CellByte(art[c]));
      }
    }
  }
  // The shadow under the letters: one column to the right of every filled cell of row 5.
  for (std::size_t c = 1; c < kScreenColumns; ++c) {
    if (rows[4][c - 1] != ' ') rows[5][c] = static_cast<char>(kUpperHalf);
  }
  const std::string version = std::string(kVersionWord) + std::string(kProgramVersion);
  rows[4].replace(kVersionColumn - 1, version.size(), version);
  return rows;
}

}  // namespace

const std::array<std::string, kLogoRows>& LogoRows() {
  static const std::array<std::string, kLogoRows> rows = BuildLogo();
  return rows;
}

void ShowBanner(Platform& platform) {
  Console& console = platform.console;
  const std::string blank_row(kScreenColumns, ' ');
  const auto& logo = LogoRows();

  console.SetTextColour(7, 0);
  console.ClearScreen();
  console.PrintText("", true);
  console.SetTextColour(11);
  console.PrintText("", true);
  console.PrintText(blank_row, true);
  console.PrintText(logo[0], true);
  constexpr std::array<int, kLogoRows - 1> kRowColours{10, 12, 13, 14, 14};
  for (int r = 1; r < kLogoRows; ++r) {
    console.SetTextColour(kRowColours[r - 1]);
    console.PrintText(logo[r], true);
  }
  console.PrintText(blank_row, true);
  console.SetTextColour(14);
  console.Flush();
  if (!console.HasScreen()) return;  // a hold nobody sees

  // Held until the clock shows the time plus 0.2 s. The clock moves in whole ticks, so the
  // last tick is watched for in eighths of a tick: the hold ends right at the first tick that
  // reaches the time, not up to a tick later.
  Clock& clock = platform.clock;
  const double until = clock.ClockSeconds() + kHoldSeconds;
  for (double now = clock.ClockSeconds(); now < until; now = clock.ClockSeconds()) {
    clock.Sleep(std::max(until - now - kSecondsPerTick, kSecondsPerTick / 8));
  }
}

}  // namespace zelkam
