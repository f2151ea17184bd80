#include "rotation/scan/quote_file_mapping.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/failure.h"
#include "rotation/scan/collection_input.h"
#include "rotation/scan/quote_file_parts.h"
#include "rotation/scan/separator_scan.h"
#include "text/page_buffer.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr int kReadAttempts = 3;  // of a collection that another program keeps rewriting

// The number of the first line of `file`, read from its start, that is over the text limit, or
// 0 when there is none (any more). Only a failed run asks, so it may read slowly.
std::int64_t FirstLongLine(std::unique_ptr<InputFile> file) {
  TextReader reader(std::move(file));
  std::string line;
  try {
    while (!reader.AtEnd()) reader.ReadLine(line);
  } catch (const Failure& failure) {
    if (failure.error() == ErrorNumber::kIllegalFunctionCall) return reader.line_number();
  }
  return 0;
}

// The scanner's failure of a line over the limit, with the number of the line in front.
[[noreturn]] void RaiseLongLine(Files& files, std::string_view name,
                                const std::shared_ptr<ScratchFile>& copy, const Failure& failure) {
  std::int64_t line = 0;
  try {
    if (copy) {
      copy->Seek(0);
      line = FirstLongLine(std::make_unique<BorrowedInput>(*copy));
    } else {
      line = FirstLongLine(files.OpenForReading(name));
    }
  } catch (const Failure&) {
    // Not readable again: the reason goes without the line's number.
  }
  Raise(ErrorNumber::kIllegalFunctionCall,
        (line != 0 ? "line " + std::to_string(line) + " " : std::string("a line ")) +
            failure.reason(),
        std::string(name));
}

// The map of the file read from its start to its end by one scanner.
QuoteFileMap CountWhole(CollectionInput& file) {
  SeparatorScanner scanner;
  // A small file needs no more than its size (and one byte to see its end in the same read).
  const std::uint64_t size = file.stamp() ? file.stamp()->size + 1 : UINT64_MAX;
  PageBuffer buffer(std::min<std::uint64_t>(size, SeparatorScanner::kReadSize));
  for (;;) {
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0) {
      scanner.Finish();
      break;
    }
    if (!scanner.Feed(buffer.data(), n)) break;
  }
  return std::move(scanner.map());
}

// How many parts the file is read in: 1 for one that is copied, one too small to split, one
// changed lately, or where there are no processors to share the reading.
int PartsFor(Files& files, const CollectionInput& file, const PartedReading& parted) {
  if (!file.stamp() || parted.processors == nullptr || parted.min_part_size == 0) return 1;
  if (files.StampTimeNow() - file.stamp()->modified_ns < kSettledNs) return 1;
  const std::uint64_t by_size = file.stamp()->size / parted.min_part_size;
  if (by_size < 2) return 1;
  const int available = std::min(parted.processors->Available(), kMaxParts);
  return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(available), by_size));
}

// One counting pass; nullopt when the file changed while it was read.
std::optional<QuoteFileMap> CountOnce(Files& files, std::string_view name,
                                      const PartedReading& parted) {
  CollectionInput file(files, name);
  std::optional<QuoteFileMap> map;
  try {
    const int parts = PartsFor(files, file, parted);
    map = parts > 1 ? CountInParts(file.file(), file.stamp()->size, parts, *parted.processors)
                    : CountWhole(file);
  } catch (Failure& failure) {
    // What the rules find wrong in a file that changed while it was read is no fault of the file.
    if (!file.Unchanged()) return std::nullopt;
    // The file layer names its files; a failure without a name is the scanner's own.
    if (failure.error() == ErrorNumber::kIllegalFunctionCall && failure.file().empty()) {
      RaiseLongLine(files, name, file.copy(), failure);
    }
    failure.NameFileIfUnnamed(name);
    throw;
  }
  if (!map || !file.Unchanged()) return std::nullopt;
  map->stamp = file.stamp();
  map->copy = file.copy();
  if (map->stamp) map->file = file.TakeFile();
  return map;
}

}  // namespace

void RaiseCollectionChanged(std::string_view name) {
  Raise(ErrorNumber::kPermissionDenied,
        "changed while it was being read (another program is writing it)", std::string(name));
}

QuoteFileMap MapQuoteFile(Files& files, std::string_view name, const PartedReading& parted) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (std::optional<QuoteFileMap> map = CountOnce(files, name, parted)) return std::move(*map);
  }
  RaiseCollectionChanged(name);
}

}  // namespace zelkam
