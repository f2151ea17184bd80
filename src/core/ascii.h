// ASCII's own classes of bytes, whatever the locale or the code page says of a byte: letters are
// a-z and A-Z only, and the control bytes are 0-31 and 127.
#pragma once

namespace zelkam {

constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

constexpr char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline constexpr unsigned char kDelete = 0x7F;  // DEL, the one control byte above 31

// Bytes 0-31 and 127 (DEL): the ones a terminal or a log would act on instead of showing.
constexpr bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == kDelete; }

}  // namespace zelkam
