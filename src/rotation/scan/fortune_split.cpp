/*
 * Each call of Next gathers lines from the reader until a mark closes a fortune that has lines, or
 * the data ends. The reader's position and the running number carry over between calls, so
 * fortunes come only in file order.
 */
#include "rotation/scan/fortune_split.h"

#include <limits>

#include "core/failure.h"
#include "core/text_limit.h"
#include "text/collection_format.h"
#include "text/line_rules.h"

namespace zelkam {

bool EndsFortune(std::string_view line, LineEnding ending) {
  return EndsQuote(line, CollectionFormat::kFortune) &&
         (ending == LineEnding::kLf || ending == LineEnding::kCrLf);
}

bool FortuneSplit::Next() {
  text_.assign(kLineEnd);  // the empty line a passed-over separator leaves
  too_long_ = false;
  bool has_lines = false;
  LineFacts facts;
  while (!reader_.AtEnd()) {
    // Taken before the read moves the reader on, so a failure names this line.
    const std::int64_t line_number = reader_.line_number();
    reader_.ReadLine(line_, facts);
    if (facts.length > kMaxTextLength) {
      throw Failure(ErrorNumber::kIllegalFunctionCall,
                    "line " + std::to_string(line_number) + " is " + std::to_string(facts.length) +
                        " bytes long; at most " + std::to_string(kMaxTextLength) + " are allowed",
                    {}, {}, FailureKind::kLineTooLong);
    }
    if (EndsFortune(line_, facts.ending)) {
      if (has_lines) break;
      continue;  // two "%" lines in a row: strfile counts no string of no bytes
    }
    has_lines = true;
    // Stays set once true, so a later short line cannot join a text with a gap; reading still goes
    // on to the mark. A lone line of 32763 bytes just fits: 2 + 2 + 32763 = 32767.
    too_long_ = too_long_ || text_.size() + kLineEnd.size() + line_.size() > kMaxTextLength;
    if (!too_long_) {
      text_ += kLineEnd;
      text_ += line_;
    }
  }
  if (!has_lines) return false;
  // Tested before the increment, which would overflow a signed number.
  if (number_ == std::numeric_limits<std::int32_t>::max()) {
    Raise(ErrorNumber::kOverflow, "holds more than " + std::to_string(number_) + " fortunes");
  }
  ++number_;
  return true;
}

}  // namespace zelkam
