// Splitting the raw command text into the run settings:
//   [- ] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]
#pragma once

#include <string_view>

#include "cmdline/run_settings.h"

namespace zelkam {

// Fills the settings from the raw command text. Raises 5 when the text is empty, gets too
// short for one of the switch tests, or is longer than the text limit.
RunSettings ParseCommandText(std::string_view command_text);

// Trims and upper-cases the word into settings.colour_word, and sets colour_seq from the colour
// table when the word names a colour (it stays as it was otherwise).
void ApplyColourWord(RunSettings& settings, std::string_view word);

}  // namespace zelkam
