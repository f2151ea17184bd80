// The line rules of every text file the program reads and writes, defined here and nowhere else.
//
// Reading: CR LF, a lone CR and a lone LF each end a line (a LF right after a CR belongs to that
// line end); NUL bytes are dropped; a byte 26 ends the data as if the file ended there; the last
// line needs no line end. Writing: every line ends with CR LF. The quote file: quotes are
// separated by lines that are exactly "!" or exactly empty.
//
// The fast paths (text/line_byte_search.h, rotation/scan/) assume things about these values and
// hold static_asserts on them; a change here that breaks an assumption stops the build there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zelkam {

// The line bytes: the bytes the reading rules act on.
inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kEndOfData = '\x1a';  // Ctrl-Z (26): the DOS end-of-file marker

// The highest value of a line byte. Every byte of this value or less is a "low byte": the
// searches find those many bytes at a time and then look at each one's value.
inline constexpr unsigned char kHighestLineByte =
    std::max({static_cast<unsigned char>(kCr), static_cast<unsigned char>(kLf),
              static_cast<unsigned char>(kNul), static_cast<unsigned char>(kEndOfData)});

// True for CR, LF, NUL and byte 26.
constexpr bool IsLineByte(char c) { return c == kCr || c == kLf || c == kNul || c == kEndOfData; }

// What ends every line written.
inline constexpr std::string_view kLineEnd = "\r\n";

// The one byte of a separator line that is not empty.
inline constexpr char kSeparatorMark = '!';
// The most bytes a separator line has.
inline constexpr std::size_t kLongestSeparator = 1;

// A separator is a line that is exactly "!" or has no bytes at all; "! " and " " are text.
constexpr bool IsSeparatorLine(std::string_view line) {
  return line.empty() || (line.size() == kLongestSeparator && line.front() == kSeparatorMark);
}

}  // namespace zelkam
