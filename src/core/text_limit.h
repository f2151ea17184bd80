// The longest text the program builds: a line read, a quote, the command line.
#pragma once

#include <cstddef>

namespace zelkam {

inline constexpr std::size_t kMaxTextLength = 32767;

}  // namespace zelkam
