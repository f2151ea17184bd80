// Splitting the raw command text into the run settings:
//   [- ] QUOTEFILE [OUTNAME [COLOUR]] [NS] [-]
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/run_settings.h"

namespace zelkam {

// Fills the settings from the raw command text (RawCommandText: its letters are upper case, and
// the names and the colour keyword are taken as they stand), and the typed names from the same
// positions of `typed_text` (TypedCommandText; the names themselves when it is not given).
// Raises 5 when the text is empty, gets too short for one of the switch tests, or is longer than
// the text limit.
RunSettings ParseCommandText(std::string_view command_text, std::string_view typed_text = {});

// A colour keyword that matches no colour. Its .ANS file gets the sequence of no keyword.
struct UnknownColourWord {
  std::string word;
  // Two blanks together made it the keyword ("Q.TXT  OUT"): it was meant as the output name,
  // and the display files take the quote file's name instead.
  bool after_two_blanks = false;
};

// The colour keyword of a command text that ParseCommandText takes, when it matches no colour;
// nullopt when there is none, or it is one of the table's.
std::optional<UnknownColourWord> FindUnknownColourWord(std::string_view command_text);

// The colour keywords in the table's order: "BGREEN, YELLOW, BBLUE, ...".
std::string ColourKeywordList();

}  // namespace zelkam
