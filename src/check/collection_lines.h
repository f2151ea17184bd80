// The collection check's pass over the lines of a quote file: what each line shows about the
// collection's form, read by the same line rules and the same reader as a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zelkam {

// One problem, at the line (1-based) an editor should show.
struct Finding {
  std::uint64_t line;
  std::string message;
};

// The character sets the lines with bytes above 127 are in.
enum class LinesEncoding { kAscii, kUtf8, kCp437, kMixed };

struct CollectionLines {
  std::uint64_t lines = 0;
  std::vector<std::uint64_t> separator_lines;  // in order; separator k is separator_lines[k - 1]
  LinesEncoding encoding = LinesEncoding::kAscii;
  // Every problem the lines show by themselves (the quotes' lengths are judged elsewhere), in
  // line order.
  std::vector<Finding> findings;
};

// Reads the whole collection `name` and notes: lines over the text limit, NUL bytes, a byte 26
// with more after it, separators written with blanks ("! "), fortune-style "%" lines, mixed line
// ends, lines of one character set among lines of the other, a byte-order mark, empty quotes,
// text after the last separator, a collection without separators or without lines.
// Raises the file layer's errors.
CollectionLines ReadCollectionLines(Files& files, std::string_view name);

}  // namespace zelkam
