/*
 * Measures quotes as they will be displayed. For each quote the caller runs Begin, then Add for
 * every line, then Judge, which settles the length as read, then the length as converted, and
 * measures columns and rows only on a text that passed both. A tally kept apart from the text lets
 * an oversized quote be recognised without being stored.
 */
#include "check/quote_looks.h"

#include "core/error_number.h"
#include "core/failure.h"
#include "core/text_limit.h"
#include "display/display_text.h"
#include "text/line_rules.h"

namespace zelkam {
namespace {

constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;  // 10xxxxxx: the inside of a character

std::string CharsetName(Charset charset) { return charset == Charset::kCp437 ? "cp437" : "utf-8"; }

}  // namespace

std::uint64_t ColumnsOf(std::string_view line, bool utf8) {
  if (!utf8 && line.find('\t') == std::string_view::npos) return line.size();
  std::uint64_t columns = 0;
  for (const char c : line) {
    if (c == '\t') {
      // The division drops the part of a stop already used: after 7 columns the tab leads to 8,
      // after 8 to 16, so it takes at least one column.
      columns = (columns / kTabStop + 1) * kTabStop;
    } else if (!utf8 ||
               (static_cast<unsigned char>(c) & kUtf8ContinuationMask) != kUtf8Continuation) {
      ++columns;
    }
  }
  return columns;
}

void QuoteGathering::Begin(std::int64_t number, std::uint64_t line) {
  number_ = number;
  first_line_ = line;
  has_long_line_ = false;
  // The layout of quote_extraction.h: a quote after a separator starts with the line end that
  // the separator leaves, and a fortune always does.
  text_.clear();
  if (format_ == CollectionFormat::kFortune || number >= 2) text_ = kLineEnd;
  length_ = text_.size();
}

void QuoteGathering::Add(std::string_view line, std::uint64_t length) {
  if (length > kMaxTextLength) has_long_line_ = true;
  // The line end is counted in front of its line, not after it: lines "A" and "B" of quote 1
  // gather as CR LF A CR LF B, 6 bytes.
  length_ += kLineEnd.size() + length;
  // `length_` never shrinks within a quote, so once a line is refused all later ones are too, and
  // `text_` has no gap. A line that was read only in part has a `length` over the limit and stops
  // here as well.
  if (length_ > kMaxTextLength) return;  // too long to show: only measured from here on
  text_ += kLineEnd;
  text_ += line;
}

QuoteVerdict QuoteGathering::Judge(CheckReport& report, std::string_view file) {
  QuoteVerdict verdict;
  if (has_long_line_) return verdict;
  const std::string quote = "quote " + std::to_string(number_);
  if (length_ > kMaxTextLength) {
    verdict.too_long = true;
    report.Tell(file, first_line_, Problem::kQuoteTooLong, [&] {
      return quote + " grows past " + std::to_string(kMaxTextLength) +
             " bytes: a run that shows it or a later quote fails with error 5 at line 100";
    });
    return verdict;
  }
  if (!encoding_.has_value()) {
    JudgeLooks(report, file, text_);
    return verdict;
  }
  std::string converted;
  try {
    converted = DisplayText(text_, encoding_);
  } catch (const Failure& failure) {
    // Only this error is taken as the converted text outgrowing the limit; any other failure goes
    // on to the caller.
    if (failure.error() != ErrorNumber::kIllegalFunctionCall) throw;
    verdict.converted_too_long = true;
    const std::string charset = CharsetName(*encoding_);
    report.Tell(file, first_line_, Problem::kConvertedQuoteTooLong, [&] {
      return quote + " grows past " + std::to_string(kMaxTextLength) + " bytes in " + charset +
             ": a run with --encoding=" + charset + " that shows it fails with error 5 at line 110";
    });
    return verdict;
  }
  JudgeLooks(report, file, converted);
  return verdict;
}

// `shown` is the text as the display files carry it, split into their lines at the line ends:
// the empty line (or two) in front, then one line for each line of the quote.
void QuoteGathering::JudgeLooks(CheckReport& report, std::string_view file,
                                std::string_view shown) const {
  const bool utf8 = encoding_ == Charset::kUtf8;
  const std::uint64_t leading = format_ == CollectionFormat::kFortune || number_ >= 2 ? 2 : 1;
  std::uint64_t rows = 0;
  std::uint64_t segment = 0;
  for (std::size_t start = 0;; ++segment) {
    const std::size_t end = shown.find(kLineEnd, start);
    // On the last line `end` is npos, and substr cuts the huge count down to what is left.
    const std::string_view line = shown.substr(start, end - start);
    const std::uint64_t columns = ColumnsOf(line, utf8);
    rows += RowsOf(columns);
    if (columns > kWidestLine) {
      report.Tell(file, first_line_ + segment - leading, Problem::kWideLine, [&] {
        return "line of " + std::to_string(columns) + " columns, wider than " +
               std::to_string(kWidestLine) + ": an " + std::to_string(kScreenColumns) +
               "-column screen shows it on " + std::to_string(RowsOf(columns)) + " rows";
      });
    }
    if (end == std::string_view::npos) break;
    start = end + kLineEnd.size();
  }
  // The empty lines in front count as rows: with a limit of 23, a first quote fits with 22 short
  // lines, a later one with 21.
  if (rows > kTallestQuote) {
    report.Tell(file, first_line_, Problem::kTallQuote, [&] {
      return "quote " + std::to_string(number_) + " takes " + std::to_string(rows) +
             " rows as its display files show it, more than " + std::to_string(kTallestQuote) +
             ": its first rows scroll off a " + std::to_string(kScreenRows) + "-row screen";
    });
  }
}

}  // namespace zelkam
