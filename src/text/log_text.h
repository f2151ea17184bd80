// Text for a log or a terminal that shows standard error: what the program reports there comes
// partly from outside (the command line, a state file's field) and must never steer whatever
// displays it.
#pragma once

#include <string>
#include <string_view>

namespace zelkam {

// `text` read as UTF-8: the control characters (IsControlCharacter: U+0000-U+001F, U+007F and
// the C1 controls U+0080-U+009F), and each byte of an ill-formed sequence, become "\xNN"
// escapes, a byte each (U+009B as "\xC2\x9B", a lone 0x9B as "\x9B"); every other character
// stays as it is, so a valid UTF-8 file name reaches the log intact. Every message that quotes
// text from outside (an argument, a file name, a field of a file) quotes it so.
//
// The result is well-formed UTF-8 without a control character, and LogText leaves it as it is.
std::string LogText(std::string_view text);

}  // namespace zelkam
