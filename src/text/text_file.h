// Reading and writing the program's text files by the rules of text/line_rules.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/text_limit.h"
#include "platform/files.h"
#include "text/line_rules.h"
#include "text/page_buffer.h"

namespace zelkam {

// Sign position (blank or "-"), the decimal digits, one trailing blank: 3 -> " 3 ", -12 -> "-12 ".
std::string NumberText(std::int64_t n);

// How a line read ended.
enum class LineEnding { kCrLf, kCr, kLf, kEndOfData };

// What reading a line saw besides its bytes, for a reader that looks at the file's form.
struct LineFacts {
  LineEnding ending = LineEnding::kEndOfData;
  std::uint64_t length = 0;  // the line's bytes, NULs not counted, past the text limit too
  std::uint64_t nuls = 0;    // NUL bytes dropped from the line
};

class TextReader {
 public:
  // Reads from the file's first byte, or from `offset`, which must be where a line starts.
  explicit TextReader(std::unique_ptr<InputFile> file, std::uint64_t offset = 0);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // True when no byte remains before the physical end or before a byte 26.
  bool AtEnd();

  // Reads one line into `line` (its old content is replaced; its storage is reused).
  // Raises 62 at the end of the data, 5 for a line longer than kMaxTextLength ("line 37 is
  // longer than 32767 bytes"), and the errors of InputFile::Read.
  void ReadLine(std::string& line);

  // Reads one line as ReadLine does, and tells how: a line longer than kMaxTextLength does not
  // raise, `line` then holds its first kMaxTextLength bytes and facts.length its whole length.
  // A NUL right after a CR that no LF follows counts for the next line.
  void ReadLine(std::string& line, LineFacts& facts);

  // After AtEnd() has returned true: whether a byte 26 ended the data with more bytes after it
  // in the file (which are never read). Raises the errors of InputFile::Read.
  bool EndMarkerBeforeMore();

  // Reads one numeric field: blanks before it are skipped; it runs up to a blank, comma, CR, LF
  // or the end; after it blanks are skipped and one comma, or one line end, is consumed.
  // Raises 62 at the end of the data, 13 for a field that is not an optionally signed decimal
  // integer, 6 for one outside the 32-bit range, 5 for a field over kMaxTextLength bytes; the
  // reason names the line and quotes the field ("line 1 is not a whole number (\"x3\")").
  std::int32_t ReadInteger();

  // The number of the line the next read starts in, counting from 1 (lines end as ReadLine
  // ends them; from a reader started at an offset, counted from there).
  std::int64_t line_number() const { return line_number_; }

 private:
  bool Fill();     // refills the buffer; false at the physical end
  int PeekByte();  // the next byte with NULs dropped, or -1 at the end of the data
  void SkipByte() { ++pos_; }
  // ReadLine's work; without `facts`, a line over the limit raises 5.
  void ReadLineInto(std::string& line, LineFacts* facts);

  std::unique_ptr<InputFile> file_;
  PageBuffer buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;  // the physical end or a byte 26 was reached
  // A byte 26 ended the data, and how many bytes of the buffer followed it.
  bool marker_ = false;
  std::size_t after_marker_ = 0;
  std::uint64_t nuls_ = 0;              // NULs dropped so far
  std::uint64_t nuls_before_line_ = 0;  // nuls_ when the line being read began
  std::int64_t line_number_ = 1;
};

class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}

  // The text, then CR LF; a line of any length goes out as one line.
  void WriteLine(std::string_view text);
  // NumberText(n), then CR LF.
  void WriteNumberLine(std::int64_t n);
  // Raises the errors of OutputFile::Close.
  void Close() { file_->Close(); }

 private:
  std::unique_ptr<OutputFile> file_;
};

// Opens `name` for writing, calls write_lines(TextWriter&) and closes it. A failure that names
// no file (the file layer's temporary name is none to show) is raised naming `name`.
template <typename WriteLines>
void WriteTextFile(Files& files, std::string_view name, Durability durability,
                   WriteLines write_lines) {
  try {
    TextWriter writer(files.OpenForWriting(name, durability));
    write_lines(writer);
    writer.Close();
  } catch (Failure& failure) {
    failure.NameFileIfUnnamed(name);
    throw;
  }
}

}  // namespace zelkam
