// zelkam --check QUOTEFILE: what a run would make of a collection and of the state file beside
// it, told in the FILE:LINE: message form that editors and build logs understand. The check
// reads the files a run reads, by the same rules and the same code, and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "rotation/state_file.h"
#include "text/charset.h"

namespace zelkam {

struct CheckOutcome {
  std::string report;  // for standard output: the summary line, then one line a problem
  std::string error;   // for standard error: why the collection could not be read, or empty
  int status;          // kExitCompleted without a problem, kExitProblems otherwise
};

// Checks the collection `name`, opened as a run opens its quote file, and the state file
// `state_file` (zelkam.inf, or the one --state names) when there is one. The report names the
// collection `shown_name`; the name and the fields of files it quotes are quoted as LogText quotes
// text from outside, on standard output and standard error alike. With `encoding`, the quotes are
// also measured as runs with that --encoding would write them.
//
// The summary line: "NAME: N quotes, ENCODING; the next run shows quote K (line L)", where
// ENCODING tells the character set of the lines with bytes above 127 ("ASCII" when there are
// none) and L is where quote K starts; "...; the next run fails ..." when it would.
CheckOutcome CheckCollection(Files& files, std::string_view shown_name, std::string_view name,
                             std::optional<Charset> encoding,
                             const StateFileNames& state_file = StateFileNamesFor({}));

}  // namespace zelkam
