// The counting pass over a large regular file in parts read at the same time. One processor
// cannot copy a file from the page cache and scan it as fast as a few can: so the file is split
// at line starts, each part is read and scanned on its own processor, and the parts' maps are
// joined into the map of the whole. A LF always ends a line, so the offset just past one is a
// line start whatever the bytes before it, and a part that begins there needs nothing of the
// part before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/processors.h"
#include "rotation/scan/quote_file_map.h"

namespace zelkam {

// A split point is looked for in this many bytes from where it would fall; a file with no LF
// there (CR line ends, say) is not split there.
inline constexpr std::size_t kSplitWindow = 64 * 1024;

// Where the parts after the first begin, for a file of `size` bytes in at most `parts` parts of
// about the same size: for each, the offset just past the first LF at or after its share of the
// file, read into `window` (kSplitWindow bytes). A share without a LF in its window, or whose LF
// is not past the part before, is left to the part before; a window that cannot be read is too
// (the part that reaches it then meets the failure in its place). Never raises but
// std::bad_alloc.
std::vector<std::uint64_t> LaterPartStarts(InputFile& file, std::uint64_t size, int parts,
                                           char* window);

// The map of the regular file `file` of `size` bytes (its stamp's), counted in at most `parts`
// parts that `processors` read and scan at the same time. Returns nullopt when a part came out
// short of its end: the file changed while it was read. Raises the first failure in file order
// that the reading meets before the data ends (a byte 26 ends it for every later part): the
// file's read errors, 5 for a line over the text limit without its number, and 6 past
// 2147483647 separators, as a scan of the whole file would.
std::optional<QuoteFileMap> CountInParts(InputFile& file, std::uint64_t size, int parts,
                                         Processors& processors);

}  // namespace zelkam
