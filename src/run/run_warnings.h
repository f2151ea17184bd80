// The warnings a run leaves on standard error once its show is over, beside the summary lines of
// a failure or after a completed run: something it did that the command line probably did not
// mean, though the run went on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/command_line.h"

namespace zelkam {

// "zelkam: warning: PURPLE is no colour keyword (BGREEN, ...); TODAY.ANS is yellow, as without
// one": the word, the keywords and, where the run wrote the display files (`written_base`, their
// base name), which they are. Where two blanks made the word the keyword, it says so and that
// one blank makes it the output name. One line, for FitToTerminal.
std::string ColourWarningLine(const UnknownColourWord& unknown,
                              const std::optional<std::string>& written_base);

}  // namespace zelkam
