// The block-letter logo that opens a run.
#pragma once

#include <array>
#include <string>

#include "platform/platform.h"

namespace zelkam {

inline constexpr int kLogoRows = 6;

// The six logo rows, exactly 80 bytes each, of blanks and the CP437 blocks 177, 219, 220, 223:
// ZELKAM in rows 1-5 from column 3, "Version " and the program's version ("Version 2.0") at
// column 55 of row 5, the shadow in row 6.
const std::array<std::string, kLogoRows>& LogoRows();

// Clears the screen, draws the logo in rows 4-9 in its colours, leaves the cursor at
// row 11, column 1 in foreground 14, and holds it for 0.2 seconds on the clock (when the run
// has a screen).
void ShowBanner(Platform& platform);

}  // namespace zelkam
