/*
 * Counts separator lines in one pass from the start of the file, reusing one string for the lines.
 */
#include "rotation/quote_file.h"

#include <limits>
#include <string>

#include "services/failure.h"
#include "services/text_file.h"

namespace zelkam {

std::int32_t CountSeparators(Files& files, std::string_view name) {
  TextReader reader(files.OpenForReading(name));
  std::int32_t count = 0;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (IsSeparatorLine(line)) {
      // Tested before the increment, because signed overflow would be undefined.
      if (count == std::numeric_limits<std::int32_t>::max()) Raise(ErrorNumber::kOverflow);
      ++count;
    }
  }
  return count;
}

}  // namespace zelkam
