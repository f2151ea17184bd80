/*
 * Splits bytes into lines, then builds or measures the quotes that separator lines divide.
 * PlainQuote and CountPlainly must agree on how a text grows: 2 for the CR LF before each line,
 * plus the line. Quotes count from 1, the first being the lines before the first separator.
 */
#include "testing/plain_line_rules.h"

#include "core/text_limit.h"

namespace zelkam::testing {

std::vector<PlainLine> ReadPlainLines(const std::string& bytes) {
  const std::string data = bytes.substr(0, bytes.find('\x1a'));  // 26 ends the data
  std::vector<PlainLine> lines;
  std::size_t i = 0;
  // Moves `i` past NULs as it tests, so after a false answer data[i] is a byte that counts.
  const auto at_end = [&] {
    while (i < data.size() && data[i] == '\0') ++i;  // NULs never count
    return i == data.size();
  };
  while (!at_end()) {
    PlainLine line;
    for (;;) {
      // The NULs before a line's end belong to the line: the next one begins after its end.
      if (at_end()) break;
      const char c = data[i++];
      if (c == '\n') {
        line.ended = true;
        break;
      }
      if (c == '\r') {
        line.ended = true;
        // For "a", CR, NUL, LF, "b" the test skips the NUL, the LF is taken too, and the next line
        // begins at 4.
        if (!at_end() && data[i] == '\n') ++i;
        break;
      }
      line.text += c;
    }
    line.next = i;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<std::vector<std::string>> PlainLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (PlainLine& line : ReadPlainLines(bytes)) {
    if (line.text.size() > kMaxTextLength) return std::nullopt;
    lines.push_back(std::move(line.text));
  }
  return lines;
}

bool PlainSeparator(const std::string& line) { return line.empty() || line == "!"; }

// Index 0, or one past the last separator, gives the text after the last separator. An earlier
// quote over the limit also gives nullopt.
std::optional<std::string> PlainQuote(const std::vector<std::string>& lines, std::int64_t index) {
  std::string text;
  std::int64_t k = 0;
  for (std::string line : lines) {
    if (PlainSeparator(line)) {
      if (++k == index) break;
      text.clear();
      // A "!" leaves just its CR LF, so "a", "!", "b" gives quote 2 as CR LF CR LF "b".
      line.clear();
    }
    if (text.size() + 2 + line.size() > kMaxTextLength) return std::nullopt;
    text += "\r\n" + line;
  }
  return text;
}

PlainCount CountPlainly(const std::string& bytes, std::size_t max_checkpoints) {
  PlainCount count;
  std::size_t quote_length = 0;  // of the quote being built, as PlainQuote builds it
  for (const PlainLine& line : ReadPlainLines(bytes)) {
    if (line.text.size() > kMaxTextLength) {
      count.long_line = line.text.size();
      return count;
    }
    if (!PlainSeparator(line.text)) {
      quote_length += 2 + line.text.size();
      if (quote_length > kMaxTextLength && count.first_long_quote == 0) {
        count.first_long_quote = count.separators + 1;
      }
      continue;
    }
    ++count.separators;
    quote_length = 2;
    // An unended separator still counts, but no line follows it to point to.
    if (!line.ended || count.separators % count.stride != 0) continue;
    count.checkpoints.push_back(line.next);
    if (count.checkpoints.size() <= max_checkpoints) continue;
    std::vector<std::uint64_t> kept;  // those after separators 2s, 4s, ...
    // Entry k belongs to separator (k + 1) * stride, so the odd entries fit the doubled stride.
    // With a maximum of 2, the third checkpoint leaves only separator 2's, and 4 is the next one
    // added.
    for (std::size_t k = 1; k < count.checkpoints.size(); k += 2) {
      kept.push_back(count.checkpoints[k]);
    }
    count.checkpoints = std::move(kept);
    count.stride *= 2;
  }
  return count;
}

}  // namespace zelkam::testing
