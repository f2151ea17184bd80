/*
 * Turns a file's bytes into lines and integers, and writes lines and numbers back. Both ways of
 * reading stand on PeekByte, which refills the buffer through Fill, drops NULs and gives -1 once
 * the physical end or a byte 26 is met; ended_ then keeps that answer for later calls. A byte is
 * looked at first and consumed by SkipByte after, so a line end that turns out to belong elsewhere
 * stays in place. Line and integer reads share the position and the line number, which the failure
 * reasons quote.
 */
#include "text/text_file.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/ascii.h"
#include "core/failure.h"
#include "text/line_byte_search.h"

namespace zelkam {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kComma = ',';
constexpr std::string_view kNotWhole = "is not a whole number";
using Limits = std::numeric_limits<std::int32_t>;
constexpr std::size_t kShownFieldLength = 40;  // of a bad field quoted in a failure's reason

// `line L is not a whole number ("x3")`: the field quoted, cut short when it is long.
std::string FieldReason(std::int64_t line, std::string_view what, std::string_view field) {
  std::string shown(field.substr(0, kShownFieldLength));
  if (field.size() > kShownFieldLength) shown += "...";
  return "line " + std::to_string(line) + " " + std::string(what) + " (\"" + shown + "\")";
}

std::string LongLineReason(std::int64_t line) {
  return "line " + std::to_string(line) + " is longer than " + std::to_string(kMaxTextLength) +
         " bytes";
}

}  // namespace

std::string NumberText(std::int64_t n) {
  std::string text(1, n < 0 ? '-' : kBlank);
  // Adding 1 before the negation keeps the lowest value in range: -9223372036854775808 becomes
  // 9223372036854775807, and the last 1 is added unsigned.
  const std::uint64_t magnitude =
      n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
  text += std::to_string(magnitude);
  text += kBlank;
  return text;
}

TextReader::TextReader(std::unique_ptr<InputFile> file, std::uint64_t offset)
    : file_(std::move(file)), buffer_(kBufferSize) {
  if (offset != 0) file_->Seek(offset);
}

bool TextReader::Fill() {
  if (ended_) return false;
  pos_ = 0;
  len_ = file_->Read(buffer_.data(), kBufferSize);
  // An empty read is remembered, so the file is not read again after its end.
  if (len_ == 0) ended_ = true;
  return len_ != 0;
}

int TextReader::PeekByte() {
  for (;;) {
    if (pos_ == len_ && !Fill()) return -1;
    const char c = buffer_[pos_];
    if (c == kEndOfData) {
      ended_ = marker_ = true;
      // With 10 bytes in the buffer and the byte 26 at index 7, 2 bytes follow it. Emptying the
      // buffer next sends a later peek to Fill, which refuses because ended_ is set.
      after_marker_ = len_ - pos_ - 1;
      pos_ = len_ = 0;
      return -1;
    }
    // Through unsigned char a byte 0xFF comes back as 255 and cannot be taken for the -1 of the
    // end.
    if (c != kNul) return static_cast<unsigned char>(c);
    ++pos_;
    ++nuls_;
  }
}

bool TextReader::AtEnd() { return PeekByte() < 0; }

void TextReader::ReadLine(std::string& line) { ReadLineInto(line, nullptr); }

void TextReader::ReadLine(std::string& line, LineFacts& facts) {
  facts = LineFacts{};
  ReadLineInto(line, &facts);
}

bool TextReader::EndMarkerBeforeMore() {
  if (!marker_) return false;
  if (after_marker_ != 0) return true;
  return file_->Read(buffer_.data(), 1) != 0;  // the buffer's content is spent
}

void TextReader::ReadLineInto(std::string& line, LineFacts* facts) {
  line.clear();
  // This peek also drops NULs in front of the line, so a rest made of NULs alone counts as the end
  // of the data.
  if (AtEnd()) Raise(ErrorNumber::kInputPastEndOfFile);
  std::uint64_t length = 0;
  LineEnding ending = LineEnding::kEndOfData;
  std::uint64_t line_nuls_end = nuls_;  // nuls_ where this line's NULs end
  for (;;) {
    // Copy the run of ordinary bytes up to the next byte that matters.
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + len_;
    const char* stop = FindLineByte(begin, end);
    const std::size_t run = static_cast<std::size_t>(stop - begin);
    if (line.size() + run > kMaxTextLength && facts == nullptr) {
      throw Failure(ErrorNumber::kIllegalFunctionCall, LongLineReason(line_number_), {}, {},
                    FailureKind::kLineTooLong);
    }
    // Once `line` is full this appends 0 bytes, while `length` and pos_ still move on to the real
    // line end.
    line.append(begin, std::min(run, kMaxTextLength - line.size()));
    length += run;
    pos_ += run;

    // An ordinary byte here means that a NUL was dropped or the buffer refilled; the loop then
    // copies the next run.
    const int c = PeekByte();  // drops NULs, refills, stops at a byte 26
    line_nuls_end = nuls_;
    if (c < 0) break;  // the end of the data ends the last line
    if (c == kLf) {
      SkipByte();
      ending = LineEnding::kLf;
      break;
    }
    if (c == kCr) {
      SkipByte();
      ending = LineEnding::kCr;
      // NULs between the CR and a LF belong to this line; without a LF, to the next.
      if (PeekByte() == kLf) {
        SkipByte();
        ending = LineEnding::kCrLf;
        line_nuls_end = nuls_;
      }
      break;
    }
  }
  // A last line without a line end leaves the number alone, as no further line starts.
  if (ending != LineEnding::kEndOfData) ++line_number_;
  if (facts != nullptr) *facts = {ending, length, line_nuls_end - nuls_before_line_};
  nuls_before_line_ = line_nuls_end;
}

std::int32_t TextReader::ReadInteger() {
  while (PeekByte() == kBlank) SkipByte();
  if (PeekByte() < 0) Raise(ErrorNumber::kInputPastEndOfFile);

  std::string field;
  for (int c = PeekByte(); c >= 0 && c != kBlank && c != kComma && c != kCr && c != kLf;
       c = PeekByte()) {
    if (field.size() == kMaxTextLength) {
      throw Failure(ErrorNumber::kIllegalFunctionCall, LongLineReason(line_number_), {}, {},
                    FailureKind::kLineTooLong);
    }
    field += static_cast<char>(c);
    SkipByte();
  }
  while (PeekByte() == kBlank) SkipByte();
  const std::int64_t field_line = line_number_;
  const int after = PeekByte();
  // In "3 5" the next byte is the 5: nothing is consumed, and the blank alone has parted the
  // fields.
  if (after == kComma) {
    SkipByte();
  } else if (after == kLf) {
    SkipByte();
    ++line_number_;
  } else if (after == kCr) {
    SkipByte();
    if (PeekByte() == kLf) SkipByte();
    ++line_number_;
  }

  std::string_view digits = field;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // One sign was removed above, so "+-5" still holds a "-" and fails here. An empty field, as
  // between two commas, fails too, which lets field.front() below rely on a first byte.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    Raise(ErrorNumber::kTypeMismatch, FieldReason(field_line, kNotWhole, field));
  }
  // from_chars takes a "-" but not a "+".
  const char* first = field.data() + (field.front() == '+' ? 1 : 0);
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(first, field.data() + field.size(), value);
  if (ec == std::errc::result_out_of_range) {
    Raise(ErrorNumber::kOverflow,
          FieldReason(field_line,
                      "holds a number outside " + std::to_string(Limits::min()) + " to " +
                          std::to_string(Limits::max()),
                      field));
  }
  if (ec != std::errc() || ptr != field.data() + field.size()) {
    Raise(ErrorNumber::kTypeMismatch, FieldReason(field_line, kNotWhole, field));
  }
  return value;
}

void TextWriter::WriteLine(std::string_view text) {
  file_->Write(text);
  file_->Write(kLineEnd);
}

void TextWriter::WriteNumberLine(std::int64_t n) { WriteLine(NumberText(n)); }

}  // namespace zelkam
