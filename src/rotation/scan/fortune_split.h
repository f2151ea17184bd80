// A fortune database read one fortune at a time, as strfile(1) splits it: a line that is exactly
// "%" and ends with a LF (alone or after a CR) ends a fortune; every other line, a blank one
// included, belongs to it; a fortune of no lines (two "%" lines in a row) is none; the last
// fortune needs no "%" after it. The lines themselves are read by the rules of every text file
// (text/line_rules.h): NUL dropped, a byte 26 ends the data, the text limit.
//
// The counting pass and the extraction both read a database through this one class, so that the
// fortune a run shows is the one the count counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_file.h"

namespace zelkam {

// True when a line read as `line` and ended by `ending` ends a fortune. A "%" with no LF after
// it (before a lone CR, or at the end of the data) is text, as strfile reads it.
bool EndsFortune(std::string_view line, LineEnding ending);

class FortuneSplit {
 public:
  // Reads from the reader's position on, which must be at the start of the file: a fortune
  // database is read from its start.
  explicit FortuneSplit(TextReader& reader) : reader_(reader) {}
  FortuneSplit(const FortuneSplit&) = delete;
  FortuneSplit& operator=(const FortuneSplit&) = delete;

  // Reads on to the end of the next fortune. Returns false when the data ends with no further
  // fortune. Raises 5 for a line over the text limit ("line 37 is 40000 bytes long; at most
  // 32767 are allowed"), 6 past 2147483647 fortunes, and the errors of the reader's file.
  bool Next();

  // The number of the fortune Next found, counting from 1.
  std::int32_t number() const { return number_; }
  // Its text as a quote that follows a separator is built: CR LF, then CR LF in front of each
  // of its lines. Only when it is not too_long().
  const std::string& text() const { return text_; }
  // True when its text would grow past the text limit; text() is then cut short.
  bool too_long() const { return too_long_; }

 private:
  TextReader& reader_;
  std::string line_;
  std::string text_;
  std::int32_t number_ = 0;
  bool too_long_ = false;
};

}  // namespace zelkam
