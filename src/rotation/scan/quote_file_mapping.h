// The counting pass over a whole quote file, from its name to the map the extraction follows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "platform/processors.h"
#include "rotation/scan/quote_file_map.h"

namespace zelkam {

// A regular file is read in parts at the same time only when each part has at least this many
// bytes. Starting a thread takes tens of microseconds, and one that must wait for a busy
// processor takes a scheduler tick: at 10 MB, two parts were no faster than one; at 20 MB, four
// parts of 5 MB took 0.84 of the time of one.
inline constexpr std::uint64_t kMinPartSize = std::uint64_t{4} << 20;
// And in at most this many. More parts read 1 GB faster still, but take more of a machine that
// others share and a page buffer each of memory; at 90 MB, four are as fast as eight.
inline constexpr int kMaxParts = 4;
// And only when it was last changed at least this long ago (by its stamp's time). One write call
// stamps the file once, as it begins: a program still writing the file over in place leaves its
// stamp the same until its next write, and parts read ahead of it would take some of the old
// bytes and some of the new. One reader from the start trails such a writer instead.
inline constexpr std::int64_t kSettledNs = std::int64_t{2} * 1'000'000'000;

// How the counting pass may read a large regular file: in parts of at least `min_part_size`
// bytes, as many as `processors` can run at once (up to kMaxParts). Without processors, whole.
struct PartedReading {
  Processors* processors = nullptr;
  std::uint64_t min_part_size = kMinPartSize;
};

// The counting pass over a whole file. A file that cannot be read twice (no stamp: a pipe, a
// FIFO) is copied into a scratch file on the way (map.copy); any other is left open for the
// extraction (map.file), and one large enough and not changed lately is read in parts at the
// same time as `parted` allows (the same separators and quotes). A file whose stamp changed while
// it was read is counted again; when it keeps changing, raises 70. Raises the file layer's errors,
// 5 for a line over the text limit ("line 37 is 40000 bytes long; at most 32767 are allowed") and 6
// past 2147483647 separators, each naming the file.
QuoteFileMap MapQuoteFile(Files& files, std::string_view name, const PartedReading& parted = {});

// Raises 70 for a collection that changed while it was read, naming it.
[[noreturn]] void RaiseCollectionChanged(std::string_view name);

}  // namespace zelkam
