#include "cmdline/command_line.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/ascii.h"
#include "core/failure.h"
#include "core/text_limit.h"
#include "text/file_names.h"

namespace zelkam {
namespace {

constexpr std::string_view kNoScreenSuffix = " NS";
constexpr std::string_view kQuietSuffix = " -";
constexpr char kQuietPrefix = '-';

// The SGR parameters of each colour keyword; the display file puts ESC in front.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kColourTable{{
    {"BGREEN", "[1;32m"},
    {"YELLOW", "[1;33m"},
    {"BBLUE", "[1;34m"},
    {"BMAGENTA", "[1;35m"},
    {"BCYAN", "[1;36m"},
    {"BWHITE", "[1;37m"},
    {"BRED", "[1;31m"},
}};

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

// True when `text` ends with `suffix`; raises 5 when the text is shorter than the suffix, as
// taking a substring that starts before the first byte does.
bool EndsWithOrRaise(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) Raise(ErrorNumber::kIllegalFunctionCall);
  return text.substr(text.size() - suffix.size()) == suffix;
}

bool StripNoScreen(std::string_view& w) {
  if (!EndsWithOrRaise(w, kNoScreenSuffix)) return false;
  w.remove_suffix(kNoScreenSuffix.size());
  return true;
}

// The word is the colour keyword; colour_seq is set when the colour table has it (an unknown
// word leaves it empty, and the .ANS file then gets the sequence of no keyword).
void ApplyColourWord(RunSettings& settings, std::string_view word) {
  settings.colour_word = std::string(word);
  for (const auto& [keyword, sequence] : kColourTable) {
    if (keyword == word) settings.colour_seq = std::string(sequence);
  }
}

struct ParsedText {
  RunSettings settings;
  bool keyword_after_two_blanks = false;  // the blanks before the keyword stood together
};

ParsedText Parse(std::string_view command_text, std::string_view typed_text = {}) {
  if (command_text.size() > kMaxTextLength) Raise(ErrorNumber::kIllegalFunctionCall);
  ParsedText parsed;
  RunSettings& settings = parsed.settings;
  std::string_view w = Trim(command_text);

  // "NS" and "-" at the end in either order, and "-" at the start.
  if (StripNoScreen(w)) settings.no_screen = true;
  if (EndsWithOrRaise(w, kQuietSuffix)) {
    w.remove_suffix(kQuietSuffix.size());
    settings.quiet = true;
  }
  if (!w.empty() && w.front() == kQuietPrefix) {
    w.remove_prefix(std::min<std::size_t>(2, w.size()));  // the "-" and whatever byte follows
    settings.quiet = true;
  }
  if (StripNoScreen(w)) settings.no_screen = true;
  w = Trim(w);

  // Exactly two blanks: the word after the last one is the colour keyword (it has no blank, and
  // the raw text has it in upper case already).
  if (std::count(w.begin(), w.end(), kBlank) == 2) {
    const std::size_t last_blank = w.rfind(kBlank);
    ApplyColourWord(settings, w.substr(last_blank + 1));
    w = w.substr(0, last_blank);
    parsed.keyword_after_two_blanks = w.ends_with(kBlank);
  }

  // The typed text holds each byte of the command text at the same position.
  const bool typed = typed_text.size() == command_text.size();
  const auto as_typed = [&](std::string_view part) {
    if (!typed || part.empty()) return std::string(part);
    return std::string(typed_text.substr(
        static_cast<std::size_t>(part.data() - command_text.data()), part.size()));
  };
  const std::size_t first_blank = w.find(kBlank);
  const std::string_view in = w.substr(0, first_blank);
  settings.in_name = std::string(in);
  settings.typed_in_name = as_typed(in);
  if (first_blank != std::string_view::npos) {
    std::string_view out = w.substr(first_blank + 1);
    out = out.substr(0, out.find('.', LastComponentStart(out)));
    settings.out_name = std::string(out);
    settings.typed_out_name = as_typed(out);
  }
  return parsed;
}

}  // namespace

RunSettings ParseCommandText(std::string_view command_text, std::string_view typed_text) {
  return Parse(command_text, typed_text).settings;
}

std::optional<UnknownColourWord> FindUnknownColourWord(std::string_view command_text) {
  const ParsedText parsed = Parse(command_text);
  const RunSettings& settings = parsed.settings;
  if (settings.colour_word.empty() || !settings.colour_seq.empty()) return std::nullopt;
  return UnknownColourWord{settings.colour_word, parsed.keyword_after_two_blanks};
}

std::string ColourKeywordList() {
  std::string list;
  for (const auto& [keyword, sequence] : kColourTable) {
    if (!list.empty()) list += ", ";
    list += keyword;
  }
  return list;
}

}  // namespace zelkam
