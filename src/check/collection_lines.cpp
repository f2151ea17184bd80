#include "check/collection_lines.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "check/quote_looks.h"
#include "core/text_limit.h"
#include "rotation/scan/fortune_split.h"
#include "text/line_rules.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr unsigned char kFirstHighByte = 0x80;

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

// The one byte of the line that ends a quote in `format`, when it is not empty.
char MarkOf(CollectionFormat format) {
  return format == CollectionFormat::kFortune ? kFortuneMark : kSeparatorMark;
}

// The mark with blanks or tabs around it: text, though probably meant to end a quote.
bool IsPaddedMark(std::string_view line, char mark) {
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || line.size() == 1) return false;
  return line.find_last_not_of(kBlanks) == first && line[first] == mark;
}

bool HasHighByte(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= kFirstHighByte; });
}

// Lines of one kind: how many, the numbers of the first of them, and of the last.
struct LinesOfAKind {
  std::uint64_t count = 0;
  std::vector<std::uint64_t> first;  // at most CheckReport::kListedPerKind
  std::uint64_t first_unlisted = 0;
  std::uint64_t last = 0;

  void Add(std::uint64_t line) {
    if (count++ < CheckReport::kListedPerKind) {
      first.push_back(line);
    } else if (first_unlisted == 0) {
      first_unlisted = line;
    }
    last = line;
  }
};

// The pass. Invariants between lines: `line_` is the number of the last line read; `in_quote_`
// is true from the first line after the end of a quote (or the file's first line) until the
// line that ends that quote; `quote_lines_` and `quote_text_lines_` count its lines so far, all
// and those with a byte. `gathering_` holds its text.
class LinePass {
 public:
  LinePass(std::string_view file, const LinePassSettings& settings, CheckReport& report)
      : file_(file),
        settings_(settings),
        report_(report),
        gathering_(settings.format, settings.encoding) {}

  void OnLine(std::string_view line, const LineFacts& facts);
  CollectionLines Finish(bool hidden_after_marker, LineEnding last_ending);

 private:
  bool Native() const { return settings_.format == CollectionFormat::kZelkam; }
  // Whether the line ends a quote, as the run's count and extraction take it.
  bool EndsAQuote(std::string_view line, LineEnding ending) const {
    return Native() ? EndsQuote(line, settings_.format) : EndsFortune(line, ending);
  }
  template <typename Message>
  void Tell(std::uint64_t line, Problem problem, Message message) {
    report_.Tell(file_, line, problem, message);
  }
  void OnFirstLine(std::string_view line, LineEnding ending);
  void OnText(std::string_view line, const LineFacts& facts);
  void EndQuote();
  void JudgeQuote();
  void TellEndOfFile(bool hidden_after_marker, LineEnding last_ending);
  void TellMixedEndings();
  void TellMixedEncodings();

  std::string_view file_;
  const LinePassSettings settings_;
  CheckReport& report_;
  CollectionLines result_;
  std::uint64_t line_ = 0;
  bool in_quote_ = false;
  std::uint64_t quote_lines_ = 0, quote_text_lines_ = 0;
  bool has_text_ = false;
  std::uint64_t marks_ = 0;  // lines that end a quote (in a fortune database, an empty one too)
  QuoteGathering gathering_;
  std::array<LinesOfAKind, 3> endings_;  // by LineEnding; the end of the data is none
  LinesOfAKind utf8_, cp437_;            // lines with bytes above 127
  LinesOfAKind other_marks_;             // lines that end quotes in the other format
};

void LinePass::OnLine(std::string_view line, const LineFacts& facts) {
  ++line_;
  if (facts.ending != LineEnding::kEndOfData) {
    endings_[static_cast<std::size_t>(facts.ending)].Add(line_);
  }
  if (facts.length > kMaxTextLength) {
    result_.line_too_long = true;
    Tell(line_, Problem::kLineTooLong, [&] {
      return "line of " + std::to_string(facts.length) + " bytes, over the limit of " +
             std::to_string(kMaxTextLength) + ": every run fails with error 5 at line 500";
    });
  }
  if (facts.nuls != 0) {
    Tell(line_, Problem::kNulBytes,
         [&] { return Counted(facts.nuls, "NUL byte", "NUL bytes") + ", dropped when read"; });
  }
  if (line_ == 1) OnFirstLine(line, facts.ending);
  if (HasHighByte(line)) (IsUtf8(line) ? utf8_ : cp437_).Add(line_);
  if (!in_quote_) {
    in_quote_ = true;
    quote_lines_ = quote_text_lines_ = 0;
    gathering_.Begin(result_.quotes + 1, line_);
  }
  if (EndsAQuote(line, facts.ending)) {
    ++marks_;
    EndQuote();
  } else {
    OnText(line, facts);
  }
}

// A byte-order mark is a UTF-8 character like any other: the count reads it as text.
void LinePass::OnFirstLine(std::string_view line, LineEnding ending) {
  if (!line.starts_with(kUtf8ByteOrderMark)) return;
  if (EndsAQuote(line.substr(kUtf8ByteOrderMark.size()), ending)) {
    Tell(line_, Problem::kLookAlikeSeparator, [] {
      return std::string("UTF-8 byte-order mark: it makes this line text, not a separator");
    });
  } else {
    Tell(line_, Problem::kByteOrderMark, [] {
      return std::string(
          "UTF-8 byte-order mark: without --encoding it goes into the display files");
    });
  }
}

void LinePass::OnText(std::string_view line, const LineFacts& facts) {
  ++quote_lines_;
  if (!line.empty()) {
    ++quote_text_lines_;
    has_text_ = true;
  }
  const char mark = MarkOf(settings_.format);
  if (IsPaddedMark(line, mark)) {
    Tell(line_, Problem::kLookAlikeSeparator, [&] {
      return Native() ? std::string(
                            "\"!\" with blanks is text, not a separator: a separator is "
                            "exactly \"!\" or empty")
                      : std::string(
                            "\"%\" with blanks is text, not a separator: a fortune ends "
                            "at a line that is exactly \"%\"");
    });
  } else if (!Native() && EndsQuote(line, settings_.format)) {
    Tell(line_, Problem::kLookAlikeSeparator, [] {
      return std::string(
          "\"%\" without a LF after it is text, not a separator: a fortune ends at a \"%\" "
          "line ended by LF or CR LF, as strfile reads it");
    });
  }
  // A line that would end a quote in the other format.
  const CollectionFormat other = Native() ? CollectionFormat::kFortune : CollectionFormat::kZelkam;
  if (!line.empty() && EndsQuote(line, other)) other_marks_.Add(line_);
  gathering_.Add(line, facts.length);
}

void LinePass::EndQuote() {
  in_quote_ = false;
  // A fortune database has no empty fortune: two "%" lines in a row end none, as strfile counts.
  if (!Native() && quote_lines_ == 0) return;
  if (++result_.quotes == kMostQuotes + 1) {
    result_.too_many_quotes = true;
    Tell(line_, Problem::kTooManyQuotes, [] {
      return "quote " + std::to_string(kMostQuotes + 1) + " ends here: a run counts at most " +
             std::to_string(kMostQuotes) + " and fails with error 6 at line 500";
    });
  }
  if (quote_text_lines_ == 0) {
    Tell(line_, Problem::kEmptyQuote, [&] {
      return "empty quote " + std::to_string(result_.quotes) +
             ": a run that shows it writes no text";
    });
  }
  JudgeQuote();
}

void LinePass::JudgeQuote() {
  const QuoteVerdict verdict = gathering_.Judge(report_, file_);
  const std::int64_t number = result_.quotes == 0 ? 1 : result_.quotes;
  if (verdict.too_long && result_.first_long_quote == 0) result_.first_long_quote = number;
  for (const auto& [wanted, facts] :
       {std::pair{std::int64_t{1}, &result_.first}, std::pair{settings_.wanted, &result_.wanted}}) {
    if (number != wanted) continue;
    facts->line = gathering_.first_line();
    facts->converted_too_long = verdict.converted_too_long;
  }
}

CollectionLines LinePass::Finish(bool hidden_after_marker, LineEnding last_ending) {
  if (in_quote_) {
    if (!Native()) {
      EndQuote();  // the last fortune needs no "%" after it
    } else if (result_.quotes == 0) {
      JudgeQuote();  // without a separator, every run shows the whole collection
    } else {
      Tell(gathering_.first_line(), Problem::kTextAfterLastSeparator, [] {
        return std::string(
            "text after the last separator is never shown: a quote ends at a "
            "\"!\" or empty line");
      });
    }
  }
  TellEndOfFile(hidden_after_marker, last_ending);
  TellMixedEndings();
  TellMixedEncodings();
  return result_;
}

void LinePass::TellEndOfFile(bool hidden_after_marker, LineEnding last_ending) {
  if (hidden_after_marker) {
    // A marker right after a line end stands at the start of the next line.
    const std::uint64_t at =
        last_ending == LineEnding::kEndOfData ? std::max<std::uint64_t>(line_, 1) : line_ + 1;
    Tell(at, Problem::kHiddenAfterEndMarker, [] {
      return std::string(
          "byte 26 (Ctrl-Z) ends the collection here: what follows it is never "
          "read");
    });
  }
  if (Native() && other_marks_.count != 0) {
    Tell(other_marks_.first.front(), Problem::kFortuneSeparators, [&] {
      return "\"%\" line, as a fortune database ends its fortunes (" +
             Counted(other_marks_.count, "such line", "such lines") +
             "): in this format it is text, and an empty line ends a quote; a fortune database "
             "is read with --format=fortune";
    });
  }
  if (!has_text_) {
    Tell(1, Problem::kNoText,
         [] { return std::string("no text: every run writes a quote without text"); });
  } else if (marks_ == 0) {
    Tell(1, Problem::kNoSeparator, [&] {
      if (Native()) {
        return std::string(
            "no separator line (\"!\" or empty): every run shows the whole collection");
      }
      return std::string(
                 "no \"%\" line: the whole collection is one fortune, which every run "
                 "shows") +
             (other_marks_.count != 0 ? "; \"!\" lines end quotes without --format=fortune" : "");
    });
  }
}

// Each line end that is not the commonest is told once, at its first line, in line order.
void LinePass::TellMixedEndings() {
  const auto commonest = std::max_element(
      endings_.begin(), endings_.end(),
      [](const LinesOfAKind& a, const LinesOfAKind& b) { return a.count < b.count; });
  const auto common_ending = static_cast<LineEnding>(commonest - endings_.begin());
  std::vector<std::size_t> odd;
  for (std::size_t e = 0; e < endings_.size(); ++e) {
    if (endings_[e].count != 0 && &endings_[e] != &*commonest) odd.push_back(e);
  }
  std::sort(odd.begin(), odd.end(), [&](std::size_t a, std::size_t b) {
    return endings_[a].first.front() < endings_[b].first.front();
  });
  for (const std::size_t e : odd) {
    Tell(endings_[e].first.front(), Problem::kMixedLineEnds, [&] {
      return "mixed line ends: " + Counted(endings_[e].count, "line ends", "lines end") + " with " +
             std::string(EndingName(static_cast<LineEnding>(e))) + " (the first here), " +
             std::to_string(commonest->count) + " with " + std::string(EndingName(common_ending));
    });
  }
}

// The lines of the smaller character set are each told; UTF-8 wins a tie.
void LinePass::TellMixedEncodings() {
  if (utf8_.count == 0 && cp437_.count == 0) return;
  if (cp437_.count == 0 || utf8_.count == 0) {
    result_.encoding = cp437_.count == 0 ? LinesEncoding::kUtf8 : LinesEncoding::kCp437;
    return;
  }
  result_.encoding = LinesEncoding::kMixed;
  const bool utf8_wins = utf8_.count >= cp437_.count;
  const LinesOfAKind& odd = utf8_wins ? cp437_ : utf8_;
  const LinesOfAKind& usual = utf8_wins ? utf8_ : cp437_;
  const std::string others = " (" + Counted(usual.count, "line", "lines") + ", the first at line " +
                             std::to_string(usual.first.front()) + ")";
  for (const std::uint64_t line : odd.first) {
    Tell(line, Problem::kMixedCharsets, [&] {
      return utf8_wins ? "not UTF-8, unlike the UTF-8 lines" + others +
                             ": --encoding reads its quote as CP437"
                       : "UTF-8 among CP437 lines" + others +
                             ": --encoding reads its quote as UTF-8 only if all of it is";
    });
  }
  report_.CountUnlisted(file_, Problem::kMixedCharsets, odd.count - odd.first.size(),
                        odd.first_unlisted, odd.last);
}

}  // namespace

CollectionLines ReadCollectionLines(std::unique_ptr<InputFile> file, std::string_view shown,
                                    const LinePassSettings& settings, CheckReport& report) {
  TextReader reader(std::move(file));
  LinePass pass(shown, settings, report);
  std::string line;
  LineFacts facts;
  while (!reader.AtEnd()) {
    reader.ReadLine(line, facts);
    pass.OnLine(line, facts);
  }
  return pass.Finish(reader.EndMarkerBeforeMore(), facts.ending);
}

}  // namespace zelkam
