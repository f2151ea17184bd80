// What the command line asks of a run. The last two fields come from options, which are no part
// of the command text: they are set before it is parsed and kept when it is.
#pragma once

#include <string>

#include "text/collection_format.h"

namespace zelkam {

struct RunSettings {
  std::string in_name;   // the quote file
  std::string out_name;  // the base name of the display files
  // The same names as the user typed them (the same bytes but for the letter case of a-z): the
  // names the files are looked up by and named by in messages.
  std::string typed_in_name;
  std::string typed_out_name;
  std::string colour_word;  // the colour keyword as given (upper case)
  std::string colour_seq;   // its SGR parameters, empty when the word matched no colour
  bool quiet = false;       // "-": no tones, no start-up pause
  bool no_screen = false;   // "NS": no completion message
  CollectionFormat format = CollectionFormat::kZelkam;  // --format
  std::string state_name;  // --state, as typed; empty for zelkam.inf in the current directory
};

}  // namespace zelkam
