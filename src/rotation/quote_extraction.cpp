#include "rotation/quote_extraction.h"

#include <algorithm>
#include <optional>

#include "core/failure.h"
#include "rotation/scan/fortune_split.h"
#include "rotation/scan/quote_file_mapping.h"
#include "rotation/state_file.h"
#include "text/line_rules.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

[[noreturn]] void RaiseQuoteTooLong(std::int64_t quote) {
  Raise(ErrorNumber::kIllegalFunctionCall,
        "quote " + std::to_string(quote) + " is over " + std::to_string(kMaxTextLength) +
            " bytes long; shorten it, or split it with a separator line");
}

// The text of fortune `index` from its database, read from its start; empty when it has no such
// fortune. Raises 5 when that fortune or one before it is too long, as for any quote.
std::string FortuneTextOf(std::unique_ptr<InputFile> file, std::int32_t index, bool rewind) {
  if (rewind) file->Seek(0);
  TextReader reader(std::move(file));
  FortuneSplit split(reader);
  while (split.Next()) {
    if (split.too_long()) RaiseQuoteTooLong(split.number());
    if (split.number() == index) return split.text();
  }
  return {};
}

// The extraction proper, from `file` read as the state that `map` describes (or from its start
// with an empty map). A file read before (`rewind`) is taken back to the offset even when that
// is its start.
std::string TextOf(std::unique_ptr<InputFile> file, std::int32_t index, const QuoteFileMap& map,
                   bool rewind = false) {
  if (map.format == CollectionFormat::kFortune)
    return FortuneTextOf(std::move(file), index, rewind);
  std::string text;
  std::int64_t separators = 0;
  std::uint64_t offset = 0;
  if (map.stamp.has_value() || map.copy) {
    const std::int64_t count = map.separators;
    const std::int64_t target = index >= 1 && index <= count ? index : count + 1;
    if (map.first_long_quote != 0 && map.first_long_quote <= target) {
      RaiseQuoteTooLong(map.first_long_quote);  // a text on the way would grow too long
    }
    const std::int64_t skipped = std::min<std::int64_t>(
        (target - 1) / map.stride, static_cast<std::int64_t>(map.checkpoints.size()));
    if (skipped > 0) {
      separators = skipped * map.stride;
      offset = map.checkpoints[static_cast<std::size_t>(skipped - 1)];
      text = kLineEnd;  // what passing over a separator leaves
    }
  }
  if (rewind && offset == 0) file->Seek(0);
  TextReader reader(std::move(file), offset);
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (IsSeparatorLine(line)) {
      if (++separators == index) break;
      text.clear();
      line.clear();
    }
    if (text.size() + kLineEnd.size() + line.size() > kMaxTextLength) {
      RaiseQuoteTooLong(separators + 1);
    }
    text += kLineEnd;
    text += line;
  }
  return text;
}

// The text from the map's copy of a collection that cannot be read twice; the copy is read from
// its start, since writing it left it at its end.
std::string TextOfCopy(std::int32_t index, const QuoteFileMap& map) {
  map.copy->Seek(0);
  return TextOf(std::make_unique<BorrowedInput>(*map.copy), index, map);
}

// The text from the file as `map` found it, or nullopt when its stamp after the reading is
// another: it changed since. The file is the one the count left open, or `name` opened again.
// Its stamp is not asked for before the reading as well: a change made before it shows in the
// stamp after it all the same. What the rules find wrong in a file that changed while it was
// read is no fault of the file.
std::optional<std::string> TextOfUnchanged(Files& files, std::string_view name, std::int32_t index,
                                           const QuoteFileMap& map) {
  std::unique_ptr<InputFile> reopened = map.file ? nullptr : files.OpenForReading(name);
  InputFile& opened = map.file ? *map.file : *reopened;
  std::string text;
  try {
    text = TextOf(std::make_unique<BorrowedInput>(opened), index, map, map.file != nullptr);
  } catch (const Failure&) {
    if (opened.Stamp() != map.stamp) return std::nullopt;
    throw;
  }
  if (opened.Stamp() != map.stamp) return std::nullopt;
  return text;
}

}  // namespace

std::string QuoteTextOf(Files& files, std::string_view name, std::int32_t index,
                        const QuoteFileMap& map) {
  try {
    if (map.copy) return TextOfCopy(index, map);
    if (!map.stamp) return TextOf(files.OpenForReading(name), index, map);
    if (auto text = TextOfUnchanged(files, name, index, map)) return *text;
    // Changed since it was counted: counted again as it now stands, the index taken as the
    // rotation would take it over the new count, in what is left of the run's passes.
    for (int left = kReadAttempts - map.passes; left > 0;) {
      const QuoteFileMap fresh = MapQuoteFile(files, name, map.format, left);
      left -= fresh.passes;
      const std::int32_t fresh_index = NextQuoteIndex(index - std::int64_t{1}, fresh.separators);
      if (fresh.copy) return TextOfCopy(fresh_index, fresh);
      if (auto text = TextOfUnchanged(files, name, fresh_index, fresh)) return *text;
    }
    RaiseCollectionChanged(name);
  } catch (Failure& failure) {
    failure.NameFileIfUnnamed(name);
    throw;
  }
}

}  // namespace zelkam
