// From the process's arguments to the raw command text that the parser, the banner decision and
// the error screen all read.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zelkam {

// The arguments after the program name, joined with one blank each ("Q.TXT  OUT" stays one
// argument with its two blanks).
std::string JoinArguments(std::span<const char* const> arguments);

// The command tail from its first byte that is not a blank up to the first CR or NUL, with
// letters a to z in upper case; trailing blanks stay.
std::string RawCommandText(std::string_view command_tail);

// The same bytes as RawCommandText, each at the same position, in the letter case the user
// typed: where the file names are taken from for the file system and for messages.
std::string TypedCommandText(std::string_view command_tail);

}  // namespace zelkam
