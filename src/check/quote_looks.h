// How a quote looks once a run writes it: its text as the extraction lays it out, its length
// against the text limit (also once converted with --encoding), and what its display file shows
// on a board's 80x25 screen, row by row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "console/console.h"
#include "text/charset.h"
#include "text/collection_format.h"

namespace zelkam {

// The widest line that keeps to one row: a line of 80 columns takes the cursor past the row's end,
// and its CR LF then scrolls one more row.
inline constexpr std::uint64_t kWidestLine = kScreenColumns - 1;
// The tallest quote a 25-row screen shows whole with the row that the display file's last line
// end leaves the cursor on, and a board's prompt under it.
inline constexpr std::uint64_t kTallestQuote = kScreenRows - 2;
inline constexpr std::uint64_t kTabStop = 8;

// The columns one line of a display file takes: a tab moves to the next multiple of kTabStop;
// every other byte takes one, or with `utf8` (a display file written as UTF-8), every character.
std::uint64_t ColumnsOf(std::string_view line, bool utf8);

// The rows a line of `columns` takes with its line end: it wraps at the screen's last column,
// and a line that fills a row to its end sends its CR LF to the next.
constexpr std::uint64_t RowsOf(std::uint64_t columns) { return columns / kScreenColumns + 1; }

// What the judging found that the summary needs.
struct QuoteVerdict {
  bool too_long = false;            // the text grows past the limit: a run that reaches it fails
  bool converted_too_long = false;  // the text converted with --encoding does
};

// Gathers one quote at a time and judges it when it is whole. Memory: the text of one quote,
// kept up to the text limit (a longer one is only measured).
class QuoteGathering {
 public:
  QuoteGathering(CollectionFormat format, std::optional<Charset> encoding)
      : format_(format), encoding_(encoding) {}

  // Begins quote `number` (1-based), whose first line is line `line` of the file.
  void Begin(std::int64_t number, std::uint64_t line);
  // Adds the next line of the quote: `line` as read, `length` its whole length (past the limit
  // too, when `line` holds only the first bytes of it).
  void Add(std::string_view line, std::uint64_t length);

  // Judges the quote gathered: a text past the text limit, as read or converted, is an error;
  // each line wider than kWidestLine, and a quote taller than kTallestQuote, a warning. A quote
  // with a line over the limit is not judged: no run gets that far.
  QuoteVerdict Judge(CheckReport& report, std::string_view file);

  // The line the quote starts at.
  std::uint64_t first_line() const { return first_line_; }
  // The text gathered so far, as QuoteTextOf builds it (while it is within the limit).
  const std::string& text() const { return text_; }

 private:
  void JudgeLooks(CheckReport& report, std::string_view file, std::string_view shown) const;

  CollectionFormat format_;
  std::optional<Charset> encoding_;
  std::int64_t number_ = 0;
  std::uint64_t first_line_ = 0;
  std::string text_;
  std::uint64_t length_ = 0;  // of the whole text, also past the limit
  bool has_long_line_ = false;
};

}  // namespace zelkam
