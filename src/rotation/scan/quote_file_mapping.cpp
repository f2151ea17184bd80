#include "rotation/scan/quote_file_mapping.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/failure.h"
#include "rotation/scan/collection_input.h"
#include "rotation/scan/fortune_split.h"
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

// The map of the whole file, read by one scanner.
QuoteFileMap ScanSeparators(CollectionInput& file) {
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

// The collection as the line reader reads it: through the input, so that one that cannot be
// read twice is copied on the way. The reader starts at the first byte and never seeks; a seek
// would be the regular file's.
class InputThroughCopy final : public InputFile {
 public:
  explicit InputThroughCopy(CollectionInput& input) : input_(input) {}
  std::size_t Read(char* buffer, std::size_t size) override { return input_.Read(buffer, size); }
  std::optional<FileStamp> Stamp() override { return input_.stamp(); }
  void Seek(std::uint64_t offset) override { input_.file().Seek(offset); }

 private:
  CollectionInput& input_;
};

// The map of a fortune database: its fortunes, and the first too long to be shown.
QuoteFileMap CountFortunes(CollectionInput& file) {
  TextReader reader(std::make_unique<InputThroughCopy>(file));
  FortuneSplit split(reader);
  QuoteFileMap map;
  map.format = CollectionFormat::kFortune;
  while (split.Next()) {
    if (split.too_long() && map.first_long_quote == 0) map.first_long_quote = split.number();
  }
  map.separators = split.number();
  return map;
}

// One counting pass; nullopt when the file changed while it was read.
std::optional<QuoteFileMap> CountOnce(Files& files, std::string_view name,
                                      CollectionFormat format) {
  CollectionInput file(files, name);
  QuoteFileMap map;
  try {
    map = format == CollectionFormat::kFortune ? CountFortunes(file) : ScanSeparators(file);
  } catch (Failure& failure) {
    // What the rules find wrong in a file that changed while it was read is no fault of the file.
    if (!file.Unchanged()) return std::nullopt;
    // The scanner does not know the line's number; a fortune database's reader does.
    if (failure.kind() == FailureKind::kLineTooLong && format == CollectionFormat::kZelkam) {
      RaiseLongLine(file, name, failure);
    }
    failure.NameFileIfUnnamed(name);
    throw;
  }
  if (!file.Unchanged()) return std::nullopt;
  map.stamp = file.stamp();
  map.copy = file.copy();
  if (map.stamp) map.file = file.TakeFile();
  return map;
}

}  // namespace

void RaiseCollectionChanged(std::string_view name) {
  Raise(ErrorNumber::kPermissionDenied,
        "changed while it was being read (another program is writing it)", std::string(name));
}

QuoteFileMap MapQuoteFile(Files& files, std::string_view name, CollectionFormat format,
                          int attempts) {
  for (int pass = 1; pass <= attempts; ++pass) {
    if (std::optional<QuoteFileMap> map = CountOnce(files, name, format)) {
      map->passes = pass;
      return std::move(*map);
    }
  }
  RaiseCollectionChanged(name);
}

}  // namespace zelkam
