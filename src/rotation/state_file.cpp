/*
 * Keeps a rotation's position from one run to the next. Both writers fill only names.temporary,
 * and the new state takes effect when RenameTemporaryState moves that file over names.state, so a
 * writer has to finish before the rename is called. StateFileNamesFor puts the two names in one
 * directory, which keeps the rename from crossing directories.
 */
#include "rotation/state_file.h"

#include <string>

#include "core/ascii.h"
#include "core/failure.h"
#include "text/file_names.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

template <typename WriteLines>
void WriteTemporaryFile(Files& files, const StateFileNames& names, WriteLines write_lines) {
  WriteTextFile(files, names.temporary, Durability::kDurable, write_lines);
}

}  // namespace

StateFileNames StateFileNamesFor(std::string_view name) {
  if (name.empty()) return {std::string(kStateFileName), std::string(kTempStateFileName)};
  const std::string_view directory = name.substr(0, LastComponentStart(name));
  return {std::string(name), std::string(directory) + std::string(kTempStateFileName)};
}

bool IsTemporaryStateName(std::string_view name) {
  return EqualsIgnoringAsciiCase(name.substr(LastComponentStart(name)), kTempStateFileName);
}

std::int32_t NextQuoteIndex(std::int64_t stored_index, std::int32_t count) {
  // Added in 64 bits, so that a stored 2147483647 does not overflow. With a count of 5, a stored 4
  // gives 5, while 5 and -3 both give 1.
  const std::int64_t next = stored_index + 1;
  if (next > count || next < 1) return 1;
  return static_cast<std::int32_t>(next);
}

std::int32_t ReadStoredIndex(Files& files, const StateFileNames& names) {
  // Tells the handler which of the two reads hit the end of the file.
  int numbers_read = 0;
  try {
    TextReader reader(files.OpenReplaceableForReading(names.state));
    const std::int32_t stored_index = reader.ReadInteger();
    ++numbers_read;
    reader.ReadInteger();  // the stored count must be there, but the fresh count replaces it
    return stored_index;
  } catch (Failure& failure) {
    if (failure.error() == ErrorNumber::kInputPastEndOfFile) {
      Raise(ErrorNumber::kInputPastEndOfFile,
            numbers_read == 0 ? "holds no number where two are needed"
                              : "holds one number where two are needed",
            names.state);
    }
    // The failure is caught by reference, so the rethrow carries the name added here.
    failure.NameFileIfUnnamed(names.state);
    throw;
  }
}

void WriteTemporaryState(Files& files, const StateFileNames& names, const RotationState& state) {
  WriteTemporaryFile(files, names, [&](TextWriter& writer) {
    writer.WriteNumberLine(state.quote_index);
    writer.WriteNumberLine(state.quote_count);
  });
}

void WriteFreshTemporaryState(Files& files, const StateFileNames& names) {
  WriteTemporaryFile(files, names, [](TextWriter& writer) {
    // NextQuoteIndex turns index 0 into 1, so a fresh rotation starts at the first quote.
    writer.WriteLine("0");
    writer.WriteLine("1");
  });
}

void RenameTemporaryState(Files& files, const StateFileNames& names) {
  files.RenameFile(names.temporary, names.state);
}

}  // namespace zelkam
