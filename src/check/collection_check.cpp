#include "check/collection_check.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "check/collection_copy.h"
#include "check/collection_lines.h"
#include "core/error_number.h"
#include "core/exit_status.h"
#include "core/failure.h"
#include "core/text_limit.h"
#include "display/display_text.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "rotation/state_file.h"
#include "text/log_text.h"

namespace zelkam {
namespace {

// "File not found (error 53)", the reason in words when there is one, and what to do when the
// failure says.
std::string ErrorText(const Failure& failure) {
  std::string text = std::string(ErrorName(failure.error())) + " (error " +
                     std::to_string(ToInt(failure.error())) + ")";
  if (!failure.reason().empty()) text += ": " + LogText(failure.reason());
  if (!failure.advice().empty()) text += "; " + failure.advice();
  return text;
}

std::string_view EncodingName(LinesEncoding encoding) {
  switch (encoding) {
    case LinesEncoding::kAscii:
      return "ASCII";
    case LinesEncoding::kUtf8:
      return "UTF-8";
    case LinesEncoding::kCp437:
      return "CP437";
    case LinesEncoding::kMixed:
      break;
  }
  return "UTF-8 and CP437 mixed";
}

std::string_view CharsetName(Charset charset) {
  return charset == Charset::kCp437 ? "cp437" : "utf-8";
}

// What the check knows of the collection, and the problems found so far.
struct Collection {
  CollectionLines lines;
  std::optional<QuoteFileMap> map;  // none when the counting pass fails (a line too long)
  std::int64_t quotes = 0;

  // The line quote `k` starts at: the one after separator k - 1.
  std::uint64_t StartOf(std::int64_t k) const {
    return k <= 1 ? 1 : lines.separator_lines[static_cast<std::size_t>(k - 2)] + 1;
  }
  // The quote numbers a run can select: 1 to the count, or 1 alone without separators.
  std::int64_t LastSelectable() const { return std::max<std::int64_t>(quotes, 1); }
};

// Quotes whose text grows past the limit as the extraction gathers it, and, with an encoding,
// quotes that do so once converted. Both are measured by the code a run uses.
void NoteLongQuotes(Files& files, std::string_view name, std::optional<Charset> encoding,
                    Collection& c) {
  if (!c.map.has_value()) return;
  const std::int64_t first_long = c.map->first_long_quote;
  if (first_long != 0 && first_long <= c.LastSelectable()) {
    c.lines.findings.push_back(
        {c.StartOf(first_long), "quote " + std::to_string(first_long) + " grows past " +
                                    std::to_string(kMaxTextLength) +
                                    " bytes: runs that show it or a later one fail with error 5 "
                                    "at line 100"});
  }
  if (!encoding.has_value()) return;
  const std::int64_t last = first_long == 0 ? c.LastSelectable() : first_long - 1;
  for (std::int64_t k = 1; k <= last; ++k) {
    const std::string text = QuoteTextOf(files, name, static_cast<std::int32_t>(k), *c.map);
    try {
      DisplayText(text, encoding);
    } catch (const Failure&) {
      c.lines.findings.push_back(
          {c.StartOf(k), "quote " + std::to_string(k) + " grows past " +
                             std::to_string(kMaxTextLength) + " bytes in " +
                             std::string(CharsetName(*encoding)) +
                             ": runs with --encoding=" + std::string(CharsetName(*encoding)) +
                             " that show it fail with error 5 at line 110"});
    }
  }
  std::stable_sort(c.lines.findings.begin(), c.lines.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

struct StateOutcome {
  std::optional<std::int64_t> next;  // the quote the next run shows; none when it fails
  std::string problem;               // a message for zelkam.inf, or empty
};

StateOutcome CheckState(Files& files, const StateFileNames& state_file, const Collection& c) {
  std::int64_t stored = 0;  // a missing state file is made afresh, as index 0
  try {
    stored = ReadStoredIndex(files, state_file);
  } catch (const Failure& failure) {
    if (failure.error() != ErrorNumber::kFileNotFound || files.Exists(state_file.state)) {
      return {std::nullopt, "unreadable: " + ErrorText(failure) +
                                ": every run fails at line 521 until it is mended or removed"};
    }
  }
  const std::int64_t next = NextQuoteIndex(stored, static_cast<std::int32_t>(c.quotes));
  if (stored > c.LastSelectable()) {
    return {next, "quote " + std::to_string(stored) + " was shown last, past the last quote (" +
                      std::to_string(c.quotes) + "): the next run starts again at quote 1"};
  }
  if (stored < 0) {
    return {next, "quote " + std::to_string(stored) +
                      " was shown last, before the first: the next run starts again at quote 1"};
  }
  return {next, {}};
}

std::string NextRunText(const Collection& c, const StateOutcome& state) {
  if (!c.map.has_value()) return "every run fails with error 5 at line 500";
  if (!state.next.has_value()) return "the next run fails at line 521";
  const std::int64_t k = *state.next;
  const std::string where =
      "quote " + std::to_string(k) + " (line " + std::to_string(c.StartOf(k)) + ")";
  const std::int64_t first_long = c.map->first_long_quote;
  if (first_long != 0 && first_long <= k) return "the next run fails on " + where;
  return "the next run shows " + where;
}

}  // namespace

CheckOutcome CheckCollection(Files& files, std::string_view shown_name, std::string_view name,
                             std::optional<Charset> encoding, const StateFileNames& state_file) {
  const std::string file = LogText(shown_name);
  Collection c;
  std::unique_ptr<CollectionCopy> copy;
  try {
    copy = std::make_unique<CollectionCopy>(files, name);
    c.lines = ReadCollectionLines(*copy, name);
    try {
      c.map = MapQuoteFile(*copy, name);
    } catch (const Failure& failure) {
      if (failure.kind() != FailureKind::kLineTooLong) throw;
    }
    c.quotes = static_cast<std::int64_t>(c.lines.separator_lines.size());
    if (c.map.has_value() && c.map->separators != c.quotes) {
      return {{}, "zelkam: " + file + ": changed while it was checked\n", kExitProblems};
    }
    NoteLongQuotes(*copy, name, encoding, c);
  } catch (const Failure& failure) {
    return {{}, "zelkam: " + file + ": " + ErrorText(failure) + "\n", kExitProblems};
  }
  const StateOutcome state = CheckState(*copy, state_file, c);

  std::string report =
      file + ": " + std::to_string(c.quotes) + (c.quotes == 1 ? " quote, " : " quotes, ") +
      std::string(EncodingName(c.lines.encoding)) + "; " + NextRunText(c, state) + "\n";
  for (const Finding& finding : c.lines.findings) {
    report += file + ":" + std::to_string(finding.line) + ": " + finding.message + "\n";
  }
  if (!state.problem.empty()) report += LogText(state_file.state) + ":1: " + state.problem + "\n";
  const bool problems = !c.lines.findings.empty() || !state.problem.empty();
  return {report, {}, problems ? kExitProblems : kExitCompleted};
}

}  // namespace zelkam
