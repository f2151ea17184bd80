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
[[noreturn]] void RaiseLongLine(Files& files, std::string_view name, const QuoteFileMap& map,
                                const Failure& failure) {
  std::int64_t line = 0;
  try {
    if (map.copy) {
      map.copy->Seek(0);
      line = FirstLongLine(std::make_unique<BorrowedInput>(*map.copy));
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
    // The file layer names its files; a failure without a name is the scanner's own.
    if (failure.error() == ErrorNumber::kIllegalFunctionCall && failure.file().empty()) {
      RaiseLongLine(files, name, map, failure);
    }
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

QuoteFileMap MapQuoteFile(Files& files, std::string_view name) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (std::optional<QuoteFileMap> map = CountOnce(files, name)) return std::move(*map);
  }
  RaiseCollectionChanged(name);
}

}  // namespace zelkam
