// Any file: the line reader and the counting pass agree on every separator, whatever the read
// sizes, and the extraction from a checkpoint gives what the extraction from the start gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/failure.h"
#include "rotation/quote_extraction.h"
#include "rotation/scan/quote_file_mapping.h"
#include "testing/fake_files.h"
#include "text/line_rules.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size: small ones split lines and line ends everywhere, large
  // ones let the counting pass take runs of plain text whole.
  const std::size_t chunk = data[0] < 128 ? 1 + data[0] % 97 : 128 + (data[0] - 128) * 61u;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  zelkam::testing::FakeFiles files;
  files.Put("Q", bytes);
  files.SetReadChunk(chunk);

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
