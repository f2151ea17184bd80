// Where the rotation stands in this run.
#pragma once

#include <cstdint>

namespace zelkam {

struct RotationState {
  std::int32_t quote_index = 0;  // 1-based number of the quote this run shows
  std::int32_t quote_count = 0;  // separator lines in the quote file, or its fortunes
};

}  // namespace zelkam
