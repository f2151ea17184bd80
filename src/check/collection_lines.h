// The collection check's one pass over the lines of a quote file, read by the same line rules and
// the same reader as a run, with the quotes ended as the run's format ends them. Each problem is
// told as it is found; what only the whole file shows is told at its end.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "check/check_report.h"
#include "platform/files.h"
#include "rotation/scan/quote_file_map.h"
#include "text/charset.h"
#include "text/collection_format.h"

namespace zelkam {

// The most quotes a run's count holds.
inline constexpr std::int64_t kMostQuotes =
    std::numeric_limits<decltype(QuoteFileMap::separators)>::max();

// The character sets the lines with bytes above 127 are in.
enum class LinesEncoding { kAscii, kUtf8, kCp437, kMixed };

struct LinePassSettings {
  CollectionFormat format = CollectionFormat::kZelkam;
  std::optional<Charset> encoding;  // the quotes are also judged as converted to it
  // The quote that follows the one the state file names: the next run shows it or quote 1.
  std::int64_t wanted = 1;
};

// What the summary needs of a quote the next run may show.
struct SelectableQuote {
  std::uint64_t line = 1;           // where it starts
  bool converted_too_long = false;  // its text grows past the limit with --encoding
};

struct CollectionLines {
  std::int64_t quotes = 0;  // as a run counts them
  LinesEncoding encoding = LinesEncoding::kAscii;
  bool line_too_long = false;         // every run fails in its count
  bool too_many_quotes = false;       // so does it
  std::int64_t first_long_quote = 0;  // 0 when no quote grows past the limit
  SelectableQuote first;              // quote 1
  SelectableQuote wanted;             // quote `wanted`
};

// Reads the whole of `file` (the collection named `shown` in the report) and tells: lines over
// the text limit, more quotes than a run counts, NUL bytes, a byte 26 with more after it, lines
// that look like separators but are not, "%" lines of a fortune database in the program's own
// format, mixed line ends, lines of one character set among lines of the other, a byte-order mark,
// empty quotes, text after the last separator, a collection without separators or without text, and
// each quote's length and looks (quote_looks.h). Memory stays the same whatever the file holds.
// Raises the file layer's errors.
CollectionLines ReadCollectionLines(std::unique_ptr<InputFile> file, std::string_view shown,
                                    const LinePassSettings& settings, CheckReport& report);

}  // namespace zelkam
