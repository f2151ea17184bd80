/*
 * Reads the stored index of the rotation, works out the one that follows and replaces the state in
 * two steps. Both writers fill the temporary file through one shared helper that asks for a
 * durable write. The rename then puts that file in place, so it belongs after a write that
 * succeeded.
 */
#include "rotation/state_file.h"

#include <string>

#include "core/failure.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

template <typename WriteLines>
void WriteTemporaryFile(Files& files, WriteLines write_lines) {
  WriteTextFile(files, kTempStateFileName, Durability::kDurable, write_lines);
}

}  // namespace

std::int32_t NextQuoteIndex(std::int64_t stored_index, std::int32_t count) {
  // In 64 bits a stored 2147483647 becomes 2147483648, which passes the count and gives 1 instead
  // of overflowing.
  const std::int64_t next = stored_index + 1;
  if (next > count || next < 1) return 1;
  return static_cast<std::int32_t>(next);
}

std::int32_t ReadStoredIndex(Files& files) {
  int numbers_read = 0;
  try {
    TextReader reader(files.OpenForReading(kStateFileName));
    const std::int32_t stored_index = reader.ReadInteger();
    ++numbers_read;
    reader.ReadInteger();  // the stored count must be there, but the fresh count replaces it
    return stored_index;
  } catch (Failure& failure) {
    // Only a file that ends early is reworded, by how many numbers were read before the end.
    if (failure.error() == ErrorNumber::kInputPastEndOfFile) {
      Raise(ErrorNumber::kInputPastEndOfFile,
            numbers_read == 0 ? "holds no number where two are needed"
                              : "holds one number where two are needed",
            std::string(kStateFileName));
    }
    failure.NameFileIfUnnamed(kStateFileName);
    // Rethrows the caught object itself, so a file name added above travels with it.
    throw;
  }
}

void WriteTemporaryState(Files& files, const RotationState& state) {
  WriteTemporaryFile(files, [&](TextWriter& writer) {
    writer.WriteNumberLine(state.quote_index);
    writer.WriteNumberLine(state.quote_count);
  });
}

void WriteFreshTemporaryState(Files& files) {
  WriteTemporaryFile(files, [](TextWriter& writer) {
    writer.WriteLine("0");
    writer.WriteLine("1");
  });
}

void RenameTemporaryState(Files& files) { files.RenameFile(kTempStateFileName, kStateFileName); }

}  // namespace zelkam
