// The selected quote's text in the character set the display files are asked to carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/charset.h"

namespace zelkam {

// Without an encoding, `quote_text` byte for byte. With one, a UTF-8 byte-order mark that
// stands at the very start of the collection is dropped, and the text is converted (charset.h:
// read as UTF-8 when it is well-formed UTF-8, as CP437 otherwise); the line ends and a quote's
// own escape sequences stay. Raises 5 when the converted text is longer than the text limit.
//
// The mark is found from the layout of `quote_text` (quote_extraction.h): only a text gathered
// from the collection's first line starts with one CR LF and that line, since every later quote
// starts with the CR LF its separator leaves, so a mark right after the first CR LF is the
// collection's own.
std::string DisplayText(std::string_view quote_text, std::optional<Charset> encoding);

}  // namespace zelkam
