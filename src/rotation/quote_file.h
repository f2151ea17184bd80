// The quote file: quotes separated by lines that are exactly "!" or exactly empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/files.h"

namespace zelkam {

// A separator is a line that is exactly "!" or has no bytes at all; "! " and " " are text.
inline bool IsSeparatorLine(std::string_view line) { return line.empty() || line == "!"; }

// The number of separator lines in the whole file. Raises the open and read errors of the file
// layer, 5 for a line over the text limit, and 6 beyond 2147483647 separators.
std::int32_t CountSeparators(Files& files, std::string_view name);

}  // namespace zelkam
