// ASCII's own classes of bytes, whatever the locale or the code page says of a byte: letters are
// a-z and A-Z only, and the controls are 0-31 and 127. (Unicode's controls, which add the C1
// range, are IsControlCharacter in text/charset.h.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelkam {

constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLetter(char c) { return IsAsciiLower(c) || IsAsciiUpper(c); }

constexpr char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with the letters a-z in upper case, every other byte as it is.
inline std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// True when the two differ at most in the letter case of a-z.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The blank (32): what the command line is split and trimmed at, and what pads a number's text.
// A tab is no blank.
inline constexpr char kBlank = ' ';

inline constexpr unsigned char kDelete = 0x7F;  // DEL, the one control byte above 31

// ASCII's controls: bytes 0-31 and 127 (DEL).
constexpr bool IsAsciiControl(unsigned char byte) { return byte < 0x20 || byte == kDelete; }

}  // namespace zelkam
