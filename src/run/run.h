// The records one run shares between its stages. Records only: no code lives here.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cmdline/command_line.h"
#include "cmdline/run_settings.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "rotation/rotation_state.h"
#include "rotation/scan/quote_file_map.h"
#include "run/step_number.h"
#include "text/charset.h"

namespace zelkam {

struct Run {
  explicit Run(Platform& p) : platform(p) {}

  Platform& platform;
  std::string command_tail;  // the arguments joined with one blank each
  std::string command_text;  // the raw command text: tail without leading blanks, a-z upper case
  // --encoding: the character set of the display files; none, the quote's bytes as they are.
  // An option, so never part of the command tail, the screens or the banner rule.
  std::optional<Charset> encoding;
  RunSettings settings;
  // The colour keyword when it matches no colour: the warning after the show names it.
  std::optional<UnknownColourWord> unknown_colour;
  RotationState rotation;
  QuoteFileMap quote_map;  // from the counting pass, for the extraction
  std::string quote_text;  // the selected quote, a CR LF in front of each of its lines
  StepNumber step = StepNumber::kInstallTrap;
  std::unique_ptr<DirectoryLock> state_lock;  // held from reading the state file to its rename
};

}  // namespace zelkam
