/*
 * Prepares a selected quote for the display files: it removes the collection's mark, converts the
 * text and then checks its length.
 */
#include "display/display_text.h"

#include <string>

#include "core/failure.h"
#include "core/text_limit.h"
#include "text/line_rules.h"

namespace zelkam {
namespace {

// The text with the collection's byte-order mark taken out, if it has one.
std::string WithoutByteOrderMark(std::string_view quote_text) {
  std::string text(quote_text);
  // The order matters: compare throws when its start lies past the end, and starts_with ensures
  // the text reaches that far.
  if (text.starts_with(kLineEnd) &&
      text.compare(kLineEnd.size(), kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0) {
    text.erase(kLineEnd.size(), kUtf8ByteOrderMark.size());
  }
  return text;
}

}  // namespace

std::string DisplayText(std::string_view quote_text, std::optional<Charset> encoding) {
  if (!encoding.has_value()) return std::string(quote_text);
  const std::string text = WithoutByteOrderMark(quote_text);
  std::string converted = *encoding == Charset::kCp437 ? TextToCp437(text) : TextToUtf8(text);
  // Measured after conversion because the text can grow: a CP437 box-drawing byte takes three
  // bytes in UTF-8.
  if (converted.size() > kMaxTextLength) {
    Raise(ErrorNumber::kIllegalFunctionCall,
          "the quote in the character set of --encoding is " + std::to_string(converted.size()) +
              " bytes long; at most " + std::to_string(kMaxTextLength) + " are allowed");
  }
  return converted;
}

}  // namespace zelkam
