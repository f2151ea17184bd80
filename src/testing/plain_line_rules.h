// The line rules of the quote file read one byte at a time, as plainly as they can be written:
// the reference that the tests and the fuzz targets hold the fast line handling to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelkam::testing {

// One line of the file as the rules read it.
struct PlainLine {
  std::string text;  // without its NULs and its line end
  // The offset just past its line end (CR, the NULs after it and a LF; or a LF alone), where
  // the next line begins; for a line that the end of the data ends, the end.
  std::uint64_t next = 0;
  bool ended = false;  // by a line end rather than by the end of the data
};

// The lines of `bytes` (a byte 26 ends the data; NULs never count; CR LF, CR and LF end a line,
// and the NULs between a CR and its LF belong to the line end).
std::vector<PlainLine> ReadPlainLines(const std::string& bytes);

// The lines' texts; nullopt when a line is longer than the text limit.
std::optional<std::vector<std::string>> PlainLines(const std::string& bytes);

bool PlainSeparator(const std::string& line);

// The text of quote `index` exactly as the extraction describes it (a CR LF before each line,
// the separator before it leaving one); nullopt when the text would grow past the limit.
std::optional<std::string> PlainQuote(const std::vector<std::string>& lines, std::int64_t index);

// What the counting pass should learn of `bytes`, keeping at most `max_checkpoints`.
struct PlainCount {
  std::optional<std::uint64_t> long_line;  // the length of the first line over the limit
  std::int64_t separators = 0;
  std::int64_t first_long_quote = 0;  // the first quote whose text grows past the limit, or 0
  std::int64_t stride = 1;
  // The start of the line after every stride-th separator that a line end ends.
  std::vector<std::uint64_t> checkpoints;
};
PlainCount CountPlainly(const std::string& bytes, std::size_t max_checkpoints);

}  // namespace zelkam::testing
