// The report of zelkam --check, told line by line as the check finds each problem, in the form
// compilers use so that editors and build logs jump to it: "FILE:LINE: error: ..." for what makes
// a run fail or keeps text from ever being shown, "FILE:LINE: warning: ..." for the rest.
//
// However many problems a collection holds, the report stays short and the check's memory stays
// the same: the first kListedPerKind problems of a kind are told, the others only counted, and
// one line at the end says how many more of that kind followed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelkam {

// Takes one line of the report, without its line end.
using ReportLine = std::function<void(std::string_view)>;

enum class Severity { kError, kWarning };

// Every kind of problem the check tells.
enum class Problem {
  // Errors: a run fails, or some text is never shown.
  kLineTooLong,
  kTooManyQuotes,
  kQuoteTooLong,
  kConvertedQuoteTooLong,
  kTextAfterLastSeparator,
  kLookAlikeSeparator,
  kFortuneSeparators,
  kHiddenAfterEndMarker,
  kNoText,
  kUnusableStateFile,
  kNameNotCarried,
  // Warnings.
  kNulBytes,
  kByteOrderMark,
  kEmptyQuote,
  kNoSeparator,
  kMixedLineEnds,
  kMixedCharsets,
  kWideLine,
  kTallQuote,
  kStateOutsideRotation,
};
inline constexpr std::size_t kProblemKinds =
    static_cast<std::size_t>(Problem::kStateOutsideRotation) + 1;
// The kinds before it are errors; it and those after it are warnings.
inline constexpr Problem kFirstWarning = Problem::kNulBytes;

Severity SeverityOf(Problem problem);

// "1 quote", "2 quotes": `n` and the word that goes with it.
std::string Counted(std::uint64_t n, std::string_view one, std::string_view many);

class CheckReport {
 public:
  // A report a long list of alike lines would only bury; a hundred show where to look.
  static constexpr std::uint64_t kListedPerKind = 100;

  explicit CheckReport(ReportLine out) : out_(std::move(out)) {}

  // Tells `problem` at `line` of `file` (a name already quoted as LogText quotes it);
  // `message()` gives the text after "error: " or "warning: " and is called only for a problem
  // that is listed.
  template <typename Message>
  void Tell(std::string_view file, std::uint64_t line, Problem problem, Message message) {
    if (Count(file, line, problem)) Write(file, line, problem, message());
  }

  // Counts `more` problems of a kind beyond those told, the first of them at `line` and the last
  // at `last_line`, for a pass that kept only the first of them.
  void CountUnlisted(std::string_view file, Problem problem, std::uint64_t more, std::uint64_t line,
                     std::uint64_t last_line);

  // One line for each kind that had more problems than were listed: how many, from which line to
  // which.
  void TellUnlisted();

  // Writes a line as it stands (the summary).
  void WriteLine(std::string_view line) { out_(line); }

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

 private:
  // What was not listed of one kind.
  struct Unlisted {
    std::string file;
    std::uint64_t count = 0;
    std::uint64_t first_line = 0;
    std::uint64_t last_line = 0;
  };

  // Counts the problem; true when it is to be listed.
  bool Count(std::string_view file, std::uint64_t line, Problem problem);
  void Write(std::string_view file, std::uint64_t line, Problem problem, std::string_view message);

  ReportLine out_;
  std::array<std::uint64_t, kProblemKinds> listed_{};
  std::array<Unlisted, kProblemKinds> unlisted_{};
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

}  // namespace zelkam
