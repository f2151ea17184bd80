// Text for a log or a terminal that shows standard error: what the program reports there comes
// partly from outside (the command line, a state file's field) and must never steer whatever
// displays it.
#pragma once

#include <string>
#include <string_view>

namespace zelkam {

// `text` read as UTF-8: the characters U+0000-U+001F and U+007F-U+009F (C0, DEL and C1), and
// each byte of an ill-formed sequence, become "\xNN" escapes, a byte each (U+009B as
// "\xC2\x9B", a lone 0x9B as "\x9B"); every other character stays as it is, so a valid UTF-8
// file name reaches the log intact.
std::string LogText(std::string_view text);

// The characters a log shows as escapes.
constexpr bool IsLogControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace zelkam
