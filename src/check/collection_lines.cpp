#include "check/collection_lines.h"

#include <algorithm>
#include <array>

#include "core/text_limit.h"
#include "text/charset.h"
#include "text/line_rules.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr std::string_view kFortuneSeparator = "%";
constexpr std::string_view kBlanks = " \t";
constexpr unsigned char kFirstHighByte = 0x80;

std::string Count(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string_view EndingName(LineEnding ending) {
  switch (ending) {
    case LineEnding::kCrLf:
      return "CR LF";
    case LineEnding::kCr:
      return "CR";
    case LineEnding::kLf:
      return "LF";
    case LineEnding::kEndOfData:
      break;
  }
  return "the end of the file";
}

// A separator mark with blanks or tabs around it: text, though probably meant as a separator.
bool IsPaddedSeparator(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || line == std::string_view(&kSeparatorMark, 1)) {
    return false;
  }
  const std::size_t last = line.find_last_not_of(kBlanks);
  return last == first && line[first] == kSeparatorMark;
}

std::string_view WithoutByteOrderMark(std::string_view line) {
  if (line.starts_with(kUtf8ByteOrderMark)) line.remove_prefix(kUtf8ByteOrderMark.size());
  return line;
}

bool HasHighByte(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= kFirstHighByte; });
}

// Lines of one kind: how many, and the numbers of the first of them.
struct LinesOfAKind {
  static constexpr std::size_t kListed = 100;  // a report of thousands of alike lines helps nobody
  std::uint64_t count = 0;
  std::vector<std::uint64_t> first;

  void Add(std::uint64_t line) {
    if (count++ < kListed) first.push_back(line);
  }
};

// Collects the findings over one pass. Invariants between lines: `line_` is the number of the
// last line read; `quote_lines_` counts the lines since the last separator (or the start).
class LinePass {
 public:
  void OnLine(std::string_view line, const LineFacts& facts);
  CollectionLines Finish(bool hidden_after_marker, LineEnding last_ending);

 private:
  void Note(std::uint64_t line, std::string message) {
    result_.findings.push_back({line, std::move(message)});
  }
  void NoteByteOrderMark(std::string_view line);
  void NoteEncoding(std::string_view line);
  void NoteMixedEndings();
  void NoteMixedEncodings();
  void NoteQuoteLayout();

  CollectionLines result_;
  std::uint64_t line_ = 0;
  std::uint64_t quote_lines_ = 0;
  std::array<LinesOfAKind, 3> endings_;  // by LineEnding; the end of the data is none
  LinesOfAKind utf8_, cp437_;            // lines with bytes above 127
  std::uint64_t fortune_lines_ = 0, first_fortune_line_ = 0;
};

void LinePass::OnLine(std::string_view line, const LineFacts& facts) {
  ++line_;
  if (facts.ending != LineEnding::kEndOfData) {
    endings_[static_cast<std::size_t>(facts.ending)].Add(line_);
  }
  if (facts.length > kMaxTextLength) {
    Note(line_, "line of " + std::to_string(facts.length) + " bytes, over the limit of " +
                    std::to_string(kMaxTextLength) + ": every run fails with error 5 at line 500");
  }
  if (facts.nuls != 0)
    Note(line_, Count(facts.nuls, "NUL byte", "NUL bytes") + ", dropped when read");
  if (line_ == 1 && line.starts_with(kUtf8ByteOrderMark)) NoteByteOrderMark(line);
  NoteEncoding(line);  // a byte-order mark is a UTF-8 character like any other
  if (IsSeparatorLine(line)) {
    result_.separator_lines.push_back(line_);
    if (quote_lines_ == 0) {
      Note(line_, "empty quote " + std::to_string(result_.separator_lines.size()) +
                      ": a run that shows it writes no text");
    }
    quote_lines_ = 0;
    return;
  }
  ++quote_lines_;
  if (IsPaddedSeparator(line)) {
    Note(line_,
         "\"!\" with blanks is text, not a separator: a separator is exactly \"!\" or empty");
  }
  if (line == kFortuneSeparator && fortune_lines_++ == 0) first_fortune_line_ = line_;
}

void LinePass::NoteByteOrderMark(std::string_view line) {
  // The counting pass reads the mark as text, so a separator after it separates nothing.
  Note(line_, IsSeparatorLine(WithoutByteOrderMark(line))
                  ? "UTF-8 byte-order mark: it makes this line text, not a separator"
                  : "UTF-8 byte-order mark: without --encoding it goes into the display files");
}

void LinePass::NoteEncoding(std::string_view line) {
  if (!HasHighByte(line)) return;
  (IsUtf8(line) ? utf8_ : cp437_).Add(line_);
}

CollectionLines LinePass::Finish(bool hidden_after_marker, LineEnding last_ending) {
  if (hidden_after_marker) {
    // A marker right after a line end stands at the start of the next line.
    Note(last_ending == LineEnding::kEndOfData ? std::max<std::uint64_t>(line_, 1) : line_ + 1,
         "byte 26 (Ctrl-Z) ends the collection here: what follows it is never read");
  }
  if (fortune_lines_ != 0) {
    Note(first_fortune_line_, "\"%\" line, as fortune files separate quotes (" +
                                  Count(fortune_lines_, "such line", "such lines") +
                                  "): quotes here are separated by \"!\" lines; convert with "
                                  "sed -E 's/^%(\\r?)$/!\\1/' OLD > NEW");
  }
  NoteMixedEndings();
  NoteMixedEncodings();
  NoteQuoteLayout();
  result_.lines = line_;
  std::stable_sort(result_.findings.begin(), result_.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return std::move(result_);
}

// Each line end that is not the commonest is noted once, at its first line.
void LinePass::NoteMixedEndings() {
  const auto commonest = std::max_element(
      endings_.begin(), endings_.end(),
      [](const LinesOfAKind& a, const LinesOfAKind& b) { return a.count < b.count; });
  const auto common_ending = static_cast<LineEnding>(commonest - endings_.begin());
  for (std::size_t e = 0; e < endings_.size(); ++e) {
    if (endings_[e].count == 0 || &endings_[e] == &*commonest) continue;
    Note(endings_[e].first.front(),
         "mixed line ends: " + Count(endings_[e].count, "line ends", "lines end") + " with " +
             std::string(EndingName(static_cast<LineEnding>(e))) + " (the first here), " +
             std::to_string(commonest->count) + " with " + std::string(EndingName(common_ending)));
  }
}

// The lines of the smaller character set are each noted, up to LinesOfAKind::kListed of them;
// UTF-8 wins a tie.
void LinePass::NoteMixedEncodings() {
  if (utf8_.count == 0 && cp437_.count == 0) return;
  if (cp437_.count == 0 || utf8_.count == 0) {
    result_.encoding = cp437_.count == 0 ? LinesEncoding::kUtf8 : LinesEncoding::kCp437;
    return;
  }
  result_.encoding = LinesEncoding::kMixed;
  const bool utf8_wins = utf8_.count >= cp437_.count;
  const LinesOfAKind& odd = utf8_wins ? cp437_ : utf8_;
  const LinesOfAKind& usual = utf8_wins ? utf8_ : cp437_;
  const std::string others = " (" + Count(usual.count, "line", "lines") + ", the first at line " +
                             std::to_string(usual.first.front()) + ")";
  for (const std::uint64_t line : odd.first) {
    Note(line, utf8_wins ? "not UTF-8, unlike the UTF-8 lines" + others +
                               ": --encoding reads its quote as CP437"
                         : "UTF-8 among CP437 lines" + others +
                               ": --encoding reads its quote as UTF-8 only if all of it is");
  }
  if (odd.count > odd.first.size()) {
    Note(odd.first.back(), std::to_string(odd.count - odd.first.size()) +
                               " more lines like this one follow, not listed");
  }
}

void LinePass::NoteQuoteLayout() {
  if (line_ == 0) {
    Note(1, "no lines: every run writes a quote without text");
  } else if (result_.separator_lines.empty()) {
    Note(1, "no separator line (\"!\" or empty): every run shows the whole collection");
  } else if (quote_lines_ != 0) {
    Note(result_.separator_lines.back() + 1,
         "text after the last separator is never shown: end it with a \"!\" line");
  }
}

}  // namespace

CollectionLines ReadCollectionLines(Files& files, std::string_view name) {
  TextReader reader(files.OpenForReading(name));
  LinePass pass;
  std::string line;
  LineFacts facts;
  while (!reader.AtEnd()) {
    reader.ReadLine(line, facts);
    pass.OnLine(line, facts);
  }
  return pass.Finish(reader.EndMarkerBeforeMore(), facts.ending);
}

}  // namespace zelkam
