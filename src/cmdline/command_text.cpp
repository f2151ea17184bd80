/*
 * Joins the process arguments into one command tail and cuts the parser's text from it; the raw
 * form is the typed form upper-cased, which keeps their offsets aligned.
 */
#include "cmdline/command_text.h"

#include "core/ascii.h"

namespace zelkam {

std::string JoinArguments(std::span<const char* const> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) tail += kBlank;
    tail += arguments[i];
  }
  return tail;
}

std::string TypedCommandText(std::string_view command_tail) {
  const std::size_t first = command_tail.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  std::string_view rest = command_tail.substr(first);
  // The length 2 keeps the NUL in the search set; with no match, npos takes the whole rest.
  return std::string(rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2))));
}

std::string RawCommandText(std::string_view command_tail) {
  return AsciiUpperCase(TypedCommandText(command_tail));
}

}  // namespace zelkam
