/*
 * Checks one collection and its state file and boils the result down to an exit status. The state
 * file is read first, because the index stored there tells the line reader which quote to look out
 * for. The collection is then opened, copied if need be, and read in one pass that reports
 * problems as it goes. Only after that is the number of quotes known, so the stored index is
 * judged last, followed by the counts of unlisted problems and the summary. A failure to read the
 * collection returns early and skips these closing steps.
 */
#include "check/collection_check.h"

#include <algorithm>
#include <cstdint>

#include "check/collection_lines.h"
#include "core/ascii.h"
#include "core/error_number.h"
#include "core/exit_status.h"
#include "core/failure.h"
#include "rotation/scan/collection_input.h"
#include "rotation/scan/quote_file_map.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

// "File not found (error 53)", the reason in words when there is one, and what to do when the
// failure says.
std::string ErrorText(const Failure& failure) {
  // The parts are joined as name, number, reason and advice, such as "Input past end of file
  // (error 62): holds one number where two are needed". The reason goes through LogText because it
  // can hold bytes taken from a file.
  std::string text = std::string(ErrorName(failure.error())) + " (error " +
                     std::to_string(ToInt(failure.error())) + ")";
  if (!failure.reason().empty()) text += ": " + LogText(failure.reason());
  if (!failure.advice().empty()) text += "; " + failure.advice();
  return text;
}

std::string_view EncodingName(LinesEncoding encoding) {
  switch (encoding) {
    case LinesEncoding::kAscii:
      return "ASCII";
    case LinesEncoding::kUtf8:
      return "UTF-8";
    case LinesEncoding::kCp437:
      return "CP437";
    case LinesEncoding::kMixed:
      break;
  }
  // Reached by kMixed. With no default label, a compiler that warns about unhandled enumerators
  // points here when an encoding is added.
  return "UTF-8 and CP437 mixed";
}

// The state file as a run would read it: the index stored, or why no run can use it.
struct StateReading {
  std::optional<std::int64_t> stored;
  std::string problem;  // when there is no index
};

StateReading ReadState(Files& files, const StateFileNames& state_file) {
  try {
    return {ReadStoredIndex(files, state_file), {}};
  } catch (const Failure& failure) {
    // A missing state file is made afresh by the next run, as index 0.
    if (failure.error() == ErrorNumber::kFileNotFound && !files.Exists(state_file.state)) {
      // Index 0 means that no quote was shown yet, so the quote wanted next is 1.
      return {0, {}};
    }
    return {std::nullopt, ErrorText(failure)};
  }
}

void TellState(CheckReport& report, std::string_view state_file, const StateReading& state,
               std::int64_t quotes) {
  if (!state.stored.has_value()) {
    report.Tell(state_file, 1, Problem::kUnusableStateFile,
                [&] { return "unusable: " + state.problem + ": every run fails at line 521"; });
    return;
  }
  const std::int64_t stored = *state.stored;
  // A collection without a separator counts 0 quotes, yet a run still shows its text as quote 1. A
  // stored 1 is therefore in range there, which is what the max allows.
  if (stored >= 0 && stored <= std::max<std::int64_t>(quotes, 1)) return;
  report.Tell(state_file, 1, Problem::kStateOutsideRotation, [&] {
    return "quote " + std::to_string(stored) + " was shown last, " +
           (stored < 0 ? std::string("before the first")
                       : "past the last quote (" + std::to_string(quotes) + ")") +
           ": the next run starts again at quote 1";
  });
}

std::string NextRunText(const CollectionLines& lines, const StateReading& state,
                        std::int64_t wanted) {
  if (lines.line_too_long) return "every run fails with error 5 at line 500";
  if (lines.too_many_quotes) return "every run fails with error 6 at line 500";
  if (!state.stored.has_value()) return "the next run fails at line 521";
  // The clamp comes before the narrowing, so a 64-bit count can't wrap round in the cast.
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(lines.quotes, kMostQuotes));
  const std::int64_t k = NextQuoteIndex(*state.stored, count);
  // The reader kept just two quotes, the first and the wanted one (stored index plus 1). That is
  // enough because the next run either goes on to the wanted quote or starts again at quote 1.
  const SelectableQuote& quote = k == wanted ? lines.wanted : lines.first;
  const std::string where =
      "quote " + std::to_string(k) + " (line " + std::to_string(quote.line) + ")";
  // A quote over the limit also stops runs that show a later one: if quote 2 is too long, quotes 2
  // and 3 fail but quote 1 is shown. Growth by conversion matters only for the quote shown. A
  // first_long_quote of 0 means there is none.
  const bool fails =
      (lines.first_long_quote != 0 && lines.first_long_quote <= k) || quote.converted_too_long;
  return (fails ? "the next run fails on " : "the next run shows ") + where;
}

std::string SummaryLine(std::string_view file, const CollectionLines& lines,
                        const std::string& next_run, const CheckReport& report) {
  std::string summary = std::string(file) + ": " + Counted(lines.quotes, "quote", "quotes") + ", " +
                        std::string(EncodingName(lines.encoding)) + "; " + next_run;
  if (report.errors() + report.warnings() != 0) {
    summary += "; " + Counted(report.errors(), "error", "errors") + ", " +
               Counted(report.warnings(), "warning", "warnings");
  }
  return summary;
}

}  // namespace

CheckOutcome CheckCollection(Files& files, std::string_view shown_name, std::string_view name,
                             const CheckSettings& settings, const ReportLine& out) {
  const std::string file = LogText(shown_name);
  CheckReport report(out);
  const StateReading state = ReadState(files, settings.state_file);
  const std::int64_t wanted = state.stored.has_value() ? *state.stored + 1 : 1;
  CollectionLines lines;
  try {
    // A collection that cannot be read twice is copied whole first, as a run copies it, so that
    // one that never ends fails as a run's does.
    CollectionInput input(files, name);
    input.CopyRest();
    // Copying leaves the position at the end of the copy, so it is rewound before the check reads
    // it.
    if (input.copy()) input.copy()->Seek(0);
    InputFile& bytes = input.copy() ? *input.copy() : input.file();
    if (shown_name.find(kBlank) != std::string_view::npos) {
      report.Tell(file, 1, Problem::kNameNotCarried, [] {
        return std::string(
            "the name holds a blank, and a run splits its command line at "
            "blanks: no run can be given this collection by this name");
      });
    }
    lines = ReadCollectionLines(std::make_unique<BorrowedInput>(bytes), file,
                                {settings.format, settings.encoding, wanted}, report);
    // Asked after the last read, so that a change during the pass is noticed. Lines already sent
    // to `out` can't be taken back; the error tells the reader not to rely on them.
    if (!input.Unchanged()) {
      return {"zelkam: " + file + ": changed while it was checked: the report may not hold\n",
              kExitUnreadable};
    }
  } catch (const Failure& failure) {
    return {"zelkam: " + file + ": " + ErrorText(failure) + "\n", kExitUnreadable};
  }
  TellState(report, LogText(settings.state_file.state), state, lines.quotes);
  // Must come before the summary, which is the last line of a report.
  report.TellUnlisted();
  report.WriteLine(SummaryLine(file, lines, NextRunText(lines, state, wanted), report));
  return {{}, report.errors() != 0 ? kExitProblems : kExitCompleted};
}

}  // namespace zelkam
