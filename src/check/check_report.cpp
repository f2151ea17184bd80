/*
 * Decides what becomes of each problem the check finds: the totals of errors and warnings take
 * them all, while only the first kListedPerKind of a kind are written as lines. The rest are
 * folded into one record per kind, filled one problem at a time by Count or in bulk by
 * CountUnlisted. TellUnlisted turns those records into closing lines, so it belongs after the last
 * problem and before the summary.
 */
#include "check/check_report.h"

#include "check/quote_looks.h"

namespace zelkam {
namespace {

// How the line that counts the unlisted problems of a kind names them.
std::string PluralOf(Problem problem) {
  switch (problem) {
    case Problem::kLineTooLong:
      return "lines over the limit";
    case Problem::kQuoteTooLong:
    case Problem::kConvertedQuoteTooLong:
      return "quotes over the limit";
    case Problem::kLookAlikeSeparator:
      return "lines that look like separators";
    case Problem::kNulBytes:
      return "lines with NUL bytes";
    case Problem::kEmptyQuote:
      return "empty quotes";
    case Problem::kMixedCharsets:
      return "lines of the other character set";
    case Problem::kWideLine:
      return "lines wider than " + std::to_string(kWidestLine) + " columns";
    case Problem::kTallQuote:
      return "quotes taller than " + std::to_string(kTallestQuote) + " rows";
    default:
      break;
  }
  return "problems of this kind";  // a kind that is told once at most
}

std::string_view SeverityWord(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

}  // namespace

Severity SeverityOf(Problem problem) {
  // Rests on the order of the enum: a new kind placed on the wrong side of kFirstWarning changes
  // the totals and the exit status of the check.
  return problem < kFirstWarning ? Severity::kError : Severity::kWarning;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

bool CheckReport::Count(std::string_view file, std::uint64_t line, Problem problem) {
  ++(SeverityOf(problem) == Severity::kError ? errors_ : warnings_);
  const auto kind = static_cast<std::size_t>(problem);
  if (listed_[kind] < kListedPerKind) {
    ++listed_[kind];
    return true;
  }
  Unlisted& unlisted = unlisted_[kind];
  // The old count is compared, so the file and first line stay those of the first unlisted
  // problem. Of 150 empty quotes that is the 101st, and the count ends at 50.
  if (unlisted.count++ == 0) {
    unlisted.file = std::string(file);
    unlisted.first_line = line;
  }
  unlisted.last_line = line;
  return false;
}

void CheckReport::CountUnlisted(std::string_view file, Problem problem, std::uint64_t more,
                                std::uint64_t line, std::uint64_t last_line) {
  if (more == 0) return;
  (SeverityOf(problem) == Severity::kError ? errors_ : warnings_) += more;
  Unlisted& unlisted = unlisted_[static_cast<std::size_t>(problem)];
  if (unlisted.count == 0) {
    unlisted.file = std::string(file);
    unlisted.first_line = line;
  }
  unlisted.count += more;
  unlisted.last_line = last_line;
}

void CheckReport::TellUnlisted() {
  for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
    const Unlisted& unlisted = unlisted_[kind];
    if (unlisted.count == 0) continue;
    const auto problem = static_cast<Problem>(kind);
    // Goes straight to Write, so this line raises neither total: the problems it stands for were
    // added when they were counted.
    Write(unlisted.file, unlisted.first_line, problem,
          std::to_string(unlisted.count) + " more " + PluralOf(problem) + " from here to line " +
              std::to_string(unlisted.last_line) + ", not listed");
  }
}

void CheckReport::Write(std::string_view file, std::uint64_t line, Problem problem,
                        std::string_view message) {
  out_(std::string(file) + ":" + std::to_string(line) + ": " +
       std::string(SeverityWord(SeverityOf(problem))) + ": " + std::string(message));
}

}  // namespace zelkam
