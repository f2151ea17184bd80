// Building the text of the selected quote from the quote file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "rotation/scan/quote_file_map.h"

namespace zelkam {

// The text of quote number `index`: a CR LF in front of each of its lines, and one more CR LF
// in front for every quote after the first (the line end the separator before it leaves). With
// no separator `index` in the file, what was gathered since the last separator.
// Raises the file layer's errors and 5 when a text being gathered, even that of a quote passed
// over, would grow past the text limit ("quote 12 is over 32767 bytes long; ..."), naming the file.
// With `map` from the counting pass, reading starts at the last checkpoint before the quote and
// the texts passed over are known from their lengths; the result is the same byte for byte. The
// map's copy of a collection that cannot be read twice is read instead of `name`, and the file
// the count left open (the map's `file`) instead of opening `name` again. A file whose stamp is
// no longer the map's (rewritten since it was counted, or while it is read) is counted again and
// the quote taken from it as it now stands, at the index the rotation gives over the new count;
// when it keeps changing, raises 70. With an empty map, reads from the start. The quotes are
// those of the map's format: in a fortune database, fortune `index` (none when it has no such
// fortune), built as a quote after a separator is, read from the start.
std::string QuoteTextOf(Files& files, std::string_view name, std::int32_t index,
                        const QuoteFileMap& map = {});

}  // namespace zelkam
