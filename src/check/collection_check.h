// zelkam --check QUOTEFILE: what a run would make of a collection and of its state file, told in
// the FILE:LINE: form that editors and build logs understand (check_report.h). The check reads
// the files a run reads, by the same rules and the same code, in one pass with the same memory
// whatever the files hold, and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "platform/files.h"
#include "rotation/state_file.h"
#include "text/charset.h"
#include "text/collection_format.h"

namespace zelkam {

struct CheckSettings {
  CollectionFormat format = CollectionFormat::kZelkam;  // how the collection ends its quotes
  // The rotation state file the runs keep: zelkam.inf, or the one --state names.
  StateFileNames state_file = StateFileNamesFor({});
  std::optional<Charset> encoding;  // the quotes are also judged as runs with it write them
};

struct CheckOutcome {
  std::string error;  // for standard error: why the collection could not be read, or empty
  // kExitCompleted without an error (warnings allowed), kExitProblems with one,
  // kExitUnreadable when the collection could not be read.
  int status;
};

// Checks the collection `name`, opened as a run opens its quote file, and the state file when
// there is one, and sends the report to `out` a line at a time as the problems are found; its
// last line is the summary: "NAME: N quotes, ENCODING; the next run shows quote K (line L)",
// where ENCODING tells the character set of the lines with bytes above 127 ("ASCII" when there
// are none) and L is where quote K starts ("...; the next run fails ..." when it would), then
// the number of errors and warnings when there are any. The report names the collection
// `shown_name`; names and the fields of files it quotes are quoted as LogText quotes text from
// outside, on standard output and standard error alike. A collection that cannot be opened gives
// no report, only the error; one that fails or changes while it is read, the lines told so far
// and the error, without the summary.
CheckOutcome CheckCollection(Files& files, std::string_view shown_name, std::string_view name,
                             const CheckSettings& settings, const ReportLine& out);

}  // namespace zelkam
