// The records one run shares between its stages. Records only: no code lives here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "run/step_number.h"
#include "services/files.h"
#include "services/platform.h"

namespace zelkam {

struct RunSettings {
  std::string in_name;      // the quote file
  std::string out_name;     // the base name of the display files
  std::string colour_word;  // the colour keyword as given (upper case)
  std::string colour_seq;   // its SGR parameters, empty when the word matched no colour
  bool quiet = false;       // "-": no tones, no start-up pause
  bool no_screen = false;   // "NS": no completion message
};

struct RotationState {
  std::int32_t quote_index = 0;  // 1-based number of the quote this run shows
  std::int32_t quote_count = 0;  // separator lines in the quote file
};

struct Run {
  explicit Run(Platform& p) : platform(p) {}

  Platform& platform;
  std::string command_tail;  // the arguments joined with one blank each
  std::string command_text;  // the raw command text: tail without leading blanks, a-z upper case
  RunSettings settings;
  RotationState rotation;
  std::string quote_text;    // the selected quote, a CR LF in front of each of its lines
  StepNumber step = StepNumber::kInstallTrap;
  std::unique_ptr<DirectoryLock> state_lock;  // held from reading the state file to its rename
};

}  // namespace zelkam
