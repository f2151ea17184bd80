#include "rotation/quote_extraction.h"

#include <algorithm>

#include "core/failure.h"
#include "text/line_rules.h"
#include "text/text_file.h"

namespace zelkam {

std::string QuoteTextOf(Files& files, std::string_view name, std::int32_t index,
                        const QuoteFileMap& map) {
  std::unique_ptr<InputFile> file = files.OpenForReading(name);
  std::string text;
  std::int64_t separators = 0;
  std::uint64_t offset = 0;
  if (map.stamp.has_value() && file->Stamp() == map.stamp) {
    const std::int64_t count = map.separators;
    const std::int64_t target = index >= 1 && index <= count ? index : count + 1;
    if (map.first_long_quote != 0 && map.first_long_quote <= target) {
      Raise(ErrorNumber::kIllegalFunctionCall);  // a text on the way would grow too long
    }
    const std::int64_t skipped = std::min<std::int64_t>(
        (target - 1) / map.stride, static_cast<std::int64_t>(map.checkpoints.size()));
    if (skipped > 0) {
      separators = skipped * map.stride;
      offset = map.checkpoints[static_cast<std::size_t>(skipped - 1)];
      text = kLineEnd;  // what passing over a separator leaves
    }
  }
  TextReader reader(std::move(file), offset);
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (IsSeparatorLine(line)) {
      if (++separators == index) break;
      text.clear();
      line.clear();
    }
    if (text.size() + kLineEnd.size() + line.size() > kMaxTextLength) {
      Raise(ErrorNumber::kIllegalFunctionCall);
    }
    text += kLineEnd;
    text += line;
  }
  return text;
}

}  // namespace zelkam
