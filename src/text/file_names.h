// Where the last component of a name starts: after its last "\", "/" or ":" (a drive such as
// "C:" counts as a directory part).
#pragma once

#include <cstddef>
#include <string_view>

namespace zelkam {

inline std::size_t LastComponentStart(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace zelkam
