#include "rotation/quote_extraction.h"

#include "rotation/quote_file.h"
#include "services/failure.h"
#include "services/text_file.h"

namespace zelkam {

std::string QuoteTextOf(Files& files, std::string_view name, std::int32_t index) {
  TextReader reader(files.OpenForReading(name));
  std::string text;
  std::string line;
  std::int64_t separators = 0;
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

void ExtractQuote(Run& run) {
  run.step = StepNumber::kExtractQuote;
  run.quote_text = QuoteTextOf(run.platform.files, run.settings.in_name, run.rotation.quote_index);
}

}  // namespace zelkam
