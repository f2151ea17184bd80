// The quote file: quotes separated by lines that are exactly "!" or exactly empty.
#pragma once

#include <string_view>

namespace zelkam {

// A separator is a line that is exactly "!" or has no bytes at all; "! " and " " are text.
inline bool IsSeparatorLine(std::string_view line) { return line.empty() || line == "!"; }

}  // namespace zelkam
