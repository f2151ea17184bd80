#include "rotation/scan/quote_file_mapping.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/failure.h"
#include "rotation/scan/collection_input.h"
#include "rotation/scan/separator_scan.h"
#include "text/page_buffer.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

// The number of the first line of `file`, read from its start, that is over the text limit, or
// 0 when there is none (any more). Only a failed run asks, so it may read slowly.
std::int64_t FirstLongLine(std::unique_ptr<InputFile> file) {
  TextReader reader(std::move(file));
  std::string line;
  try {
    while (!reader.AtEnd()) reader.ReadLine(line);
  } catch (const Failure& failure) {
    if (failure.kind() == FailureKind::kLineTooLong) return reader.line_number();
  }
  return 0;
}

// The scanner's failure of a line over the limit, with the number of the line in front, found by
// reading again what the count read: the copy, or the file it still holds open.
[[noreturn]] void RaiseLongLine(CollectionInput& file, std::string_view name,
                                const Failure& failure) {
  std::int64_t line = 0;
  try {
    InputFile& read = file.copy() ? *file.copy() : file.file();
    read.Seek(0);
    line = FirstLongLine(std::make_unique<BorrowedInput>(read));
  } catch (const Failure&) {
    // Not readable again: the reason goes without the line's number.
  }
  throw Failure(ErrorNumber::kIllegalFunctionCall,
                (line != 0 ? "line " + std::to_string(line) + " " : std::string("a line ")) +
                    failure.reason(),
                std::string(name), {}, FailureKind::kLineTooLong);
}

// One counting pass; nullopt when the file changed while it was read.
std::optional<QuoteFileMap> CountOnce(Files& files, std::string_view name) {
  CollectionInput file(files, name);
  SeparatorScanner scanner;
  QuoteFileMap& map = scanner.map();
  map.stamp = file.stamp();
  map.copy = file.copy();
  // A small file needs no more than its size (and one byte to see its end in the same read).
  const std::uint64_t size = map.stamp ? map.stamp->size + 1 : UINT64_MAX;
  PageBuffer buffer(std::min<std::uint64_t>(size, SeparatorScanner::kReadSize));
  try {
    for (;;) {
      const std::size_t n = file.Read(buffer.data(), buffer.size());
      if (n == 0) {
        scanner.Finish();
        break;
      }
      if (!scanner.Feed(buffer.data(), n)) break;
    }
  } catch (Failure& failure) {
    // What the rules find wrong in a file that changed while it was read is no fault of the file.
    if (!file.Unchanged()) return std::nullopt;
    if (failure.kind() == FailureKind::kLineTooLong) RaiseLongLine(file, name, failure);
    failure.NameFileIfUnnamed(name);
    throw;
  }
  if (!file.Unchanged()) return std::nullopt;
  if (map.stamp) map.file = file.TakeFile();
  return std::move(map);
}

}  // namespace

void RaiseCollectionChanged(std::string_view name) {
  Raise(ErrorNumber::kPermissionDenied,
        "changed while it was being read (another program is writing it)", std::string(name));
}

QuoteFileMap MapQuoteFile(Files& files, std::string_view name, int attempts) {
  for (int pass = 1; pass <= attempts; ++pass) {
    if (std::optional<QuoteFileMap> map = CountOnce(files, name)) {
      map->passes = pass;
      return std::move(*map);
    }
  }
  RaiseCollectionChanged(name);
}

}  // namespace zelkam
