// Splitting the raw command text into the run settings:
//   [- ] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]
#pragma once

#include <string_view>

#include "cmdline/run_settings.h"

namespace zelkam {

// Fills the settings from the raw command text (RawCommandText: its letters are upper case, and
// the names and the colour keyword are taken as they stand). Raises 5 when the text is empty,
// gets too short for one of the switch tests, or is longer than the text limit.
RunSettings ParseCommandText(std::string_view command_text);

}  // namespace zelkam
