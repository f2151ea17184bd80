// How a collection marks the end of its quotes: the program's own format, or the one of the
// fortune databases that fortune(6) and strfile(1) read.
#pragma once

#include <string_view>

#include "text/line_rules.h"

namespace zelkam {

enum class CollectionFormat {
  kZelkam,   // a line that is exactly "!" or empty ends a quote
  kFortune,  // a line that is exactly "%" ends a fortune; blank lines belong to the fortune
};

// The one byte of a fortune database's separator line.
inline constexpr char kFortuneMark = '%';

// True when `line`, read without its line end, ends a quote in `format`.
constexpr bool EndsQuote(std::string_view line, CollectionFormat format) {
  if (format == CollectionFormat::kFortune) return line.size() == 1 && line.front() == kFortuneMark;
  return IsSeparatorLine(line);
}

}  // namespace zelkam
