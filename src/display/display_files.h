// The program's product: the selected quote as a plain screen file NAME.ASC and an
// ANSI-coloured copy NAME.ANS, both CP437 with CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace zelkam {

// The base name derived from the quote file's name: everything before the last "." of its last
// component, or the whole name when that component has no ".".
std::string DeriveBaseName(std::string_view in_name);

// The one line of the .ANS file: ESC, the colour (bright yellow without a keyword, the keyword's
// sequence, possibly empty, with one), the quote text, ESC "[0;38m". The .ASC file's one line is
// the quote text itself; both files end the line with CR LF.
std::string AnsLine(const RunSettings& settings, std::string_view quote_text);

// The stage: fills in run.settings.out_name when empty, writes NAME.ASC at step 110 and
// NAME.ANS at step 112.
void WriteDisplayFiles(Run& run);

}  // namespace zelkam
