// What the counting pass learnt about the quote file, so that the extraction need not read it
// from the start again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace zelkam {

struct QuoteFileMap {
  std::int32_t separators = 0;
  // The first quote (1-based; the part after the last separator is separators + 1) whose text
  // would grow past the text limit, or 0 when none does.
  std::int64_t first_long_quote = 0;
  // checkpoints[i] is the offset of the line after separator (i + 1) * stride.
  std::int64_t stride = 1;
  std::vector<std::uint64_t> checkpoints;
  std::optional<FileStamp> stamp;  // the file these offsets belong to
};

}  // namespace zelkam
