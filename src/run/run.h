// The records one run shares between its stages. Records only: no code lives here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// What the counting pass learnt about the quote file, so that the extraction need not read it
// from the start again.
struct QuoteFileMap {
  std::int32_t separators = 0;
  // The first quote (1-based; the part after the last separator is separators + 1) whose text
  // would grow past the text limit, or 0 when none does.
  std::int64_t first_long_quote = 0;
  // checkpoints[i] is the offset of the line after separator (i + 1) * stride.
  std::int64_t stride = 1;
  std::vector<std::uint64_t> checkpoints;
  std::optional<FileStamp> stamp;  // the file these offsets belong to
};

struct Run {
  explicit Run(Platform& p) : platform(p) {}

  Platform& platform;
  std::string command_tail;  // the arguments joined with one blank each
  std::string command_text;  // the raw command text: tail without leading blanks, a-z upper case
  RunSettings settings;
  RotationState rotation;
  QuoteFileMap quote_map;  // from the counting pass, for the extraction
  std::string quote_text;  // the selected quote, a CR LF in front of each of its lines
  StepNumber step = StepNumber::kInstallTrap;
  std::unique_ptr<DirectoryLock> state_lock;  // held from reading the state file to its rename
};

}  // namespace zelkam
