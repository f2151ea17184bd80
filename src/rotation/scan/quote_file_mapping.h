// The counting pass over a whole quote file, from its name to the map the extraction follows.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "rotation/scan/quote_file_map.h"
#include "text/collection_format.h"

namespace zelkam {

// A collection that another program keeps rewriting is read whole at most this many times in
// one run, by the count and the extraction together, before the run gives up with error 70.
inline constexpr int kReadAttempts = 3;

// The counting pass over a whole file, in `format`: its separators, or a fortune database's
// fortunes (rotation/scan/fortune_split.h, read line by line: such databases are small). A file
// that cannot be read twice (no stamp: a pipe, a FIFO) is copied into a scratch file on the way
// (map.copy); any other is left open for the extraction (map.file). A file whose stamp changed
// while it was read is counted again, in at most `attempts` passes in all (map.passes tells how
// many it took); when every one found it changed, raises 70. Raises the file layer's errors, 5
// for a line over the text limit ("line 37 is 40000 bytes long; at most 32767 are allowed") and
// 6 past 2147483647 separators (or fortunes), each naming the file.
QuoteFileMap MapQuoteFile(Files& files, std::string_view name,
                          CollectionFormat format = CollectionFormat::kZelkam,
                          int attempts = kReadAttempts);

// Raises 70 for a collection that changed while it was read, naming it.
[[noreturn]] void RaiseCollectionChanged(std::string_view name);

}  // namespace zelkam
