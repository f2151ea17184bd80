// Any file: the line reader and the counting pass agree on every separator, whatever the read
// sizes, and the extraction from a checkpoint gives what the extraction from the start gives.
// Read as a fortune database, the line reader and the count agree on every fortune, and the
// extraction gives each one as its lines read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/fake_files.h"
#include "text/line_rules.h"
#include "text/text_file.h"

namespace {

// The fortunes of the file by the line reader alone: runs of lines between lines that are
// exactly "%" and end with a LF. Returns false when a line is over the text limit.
bool FortunesOf(zelkam::testing::FakeFiles& files, std::vector<std::string>& fortunes) {
  try {
    zelkam::TextReader reader(files.OpenForReading("Q"));
    std::string line;
    zelkam::LineFacts facts;
    std::string text = "\r\n";
    bool open = false;
    while (!reader.AtEnd()) {
      reader.ReadLine(line, facts);
      if (facts.length > zelkam::kMaxTextLength) return false;
      const bool lf =
          facts.ending == zelkam::LineEnding::kLf || facts.ending == zelkam::LineEnding::kCrLf;
      if (line == "%" && lf) {
        if (open) fortunes.push_back(text);
        text = "\r\n";
        open = false;
      } else {
        text += "\r\n" + line;
        open = true;
      }
    }
    if (open) fortunes.push_back(text);
  } catch (const zelkam::Failure&) {
    std::abort();  // the reader with facts raises nothing for these bytes
  }
  return true;
}

void CheckFortunes(zelkam::testing::FakeFiles& files) {
  std::vector<std::string> fortunes;
  const bool readable = FortunesOf(files, fortunes);
  zelkam::QuoteFileMap map;
  try {
    map = zelkam::MapQuoteFile(files, "Q", zelkam::CollectionFormat::kFortune);
    if (!readable || map.separators != static_cast<std::int32_t>(fortunes.size())) std::abort();
  } catch (const zelkam::Failure& failure) {
    if (readable || failure.error() != zelkam::ErrorNumber::kIllegalFunctionCall) std::abort();
    return;
  }
  const std::size_t n = fortunes.size();
  for (const std::size_t k : {std::size_t{1}, n, n / 2 + 1}) {
    if (k == 0 || k > n) continue;
    bool too_long = false;
    for (std::size_t i = 0; i < k; ++i) too_long |= fortunes[i].size() > zelkam::kMaxTextLength;
    try {
      const std::string text = zelkam::QuoteTextOf(files, "Q", static_cast<std::int32_t>(k), map);
      if (too_long || text != fortunes[k - 1]) std::abort();
    } catch (const zelkam::Failure&) {
      if (!too_long) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size: small ones split lines and line ends everywhere, large
  // ones let the counting pass take runs of plain text whole.
  const std::size_t chunk = data[0] < 128 ? 1 + data[0] % 97 : 128 + (data[0] - 128) * 61u;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  zelkam::testing::FakeFiles files;
  files.Put("Q", bytes);
  files.SetReadChunk(chunk);
  CheckFortunes(files);

  long separators = 0;
  bool too_long = false;
  try {
    zelkam::TextReader reader(files.OpenForReading("Q"));
    std::string line;
    while (!reader.AtEnd()) {
      reader.ReadLine(line);
      if (line.size() > zelkam::kMaxTextLength) std::abort();
      if (zelkam::IsSeparatorLine(line)) ++separators;
    }
  } catch (const zelkam::Failure& failure) {
    if (failure.error() != zelkam::ErrorNumber::kIllegalFunctionCall) std::abort();
    too_long = true;
  }

  zelkam::QuoteFileMap map;
  try {
    map = zelkam::MapQuoteFile(files, "Q");
    if (too_long || map.separators != separators) std::abort();
  } catch (const zelkam::Failure& failure) {
    if (!too_long || failure.error() != zelkam::ErrorNumber::kIllegalFunctionCall) std::abort();
    return 0;
  }

  for (const std::int32_t index :
       {1, static_cast<std::int32_t>(separators), static_cast<std::int32_t>(separators / 2 + 1)}) {
    std::string from_start;
    std::string mapped;
    int failures = 0;
    try {
      from_start = zelkam::QuoteTextOf(files, "Q", index);
    } catch (const zelkam::Failure&) {
      ++failures;
    }
    try {
      mapped = zelkam::QuoteTextOf(files, "Q", index, map);
    } catch (const zelkam::Failure&) {
      ++failures;
    }
    if (failures == 1 || from_start != mapped) std::abort();
  }
  return 0;
}
