#include "rotation/state_file.h"

#include "rotation/separator_scan.h"
#include "services/text_file.h"

namespace zelkam {
namespace {

// Writes the lines to the temporary file, forces them to the disk and renames the file over the
// state file. The rename runs at step 550; the caller has set the step for the write.
template <typename WriteLines>
void ReplaceStateFile(Run& run, WriteLines write_lines) {
  Files& files = run.platform.files;
  TextWriter writer(files.OpenForWriting(kTempStateFileName, Durability::kDurable));
  write_lines(writer);
  writer.Close();
  run.step = StepNumber::kReplaceStateFile;
  files.RenameFile(kTempStateFileName, kStateFileName);
}

}  // namespace

std::int32_t NextQuoteIndex(std::int64_t stored_index, std::int32_t count) {
  const std::int64_t next = stored_index + 1;
  if (next > count || next < 1) return 1;
  return static_cast<std::int32_t>(next);
}

void BeginRotation(Run& run) {
  run.step = StepNumber::kCountSeparators;
  run.quote_map = MapQuoteFile(run.platform.files, run.settings.in_name);
  run.rotation.quote_count = run.quote_map.separators;

  run.step = StepNumber::kStateHandle;
  run.state_lock = run.platform.files.LockCurrentDirectory();
}

void ContinueRotation(Run& run) {
  run.step = StepNumber::kReadStateFile;
  std::int32_t stored_index = 0;
  {
    TextReader reader(run.platform.files.OpenForReading(kStateFileName));
    stored_index = reader.ReadInteger();
    reader.ReadInteger();  // the stored count must be there, but the fresh count replaces it
  }
  run.rotation.quote_index = NextQuoteIndex(stored_index, run.rotation.quote_count);

  ReplaceStateFile(run, [&](TextWriter& writer) {
    writer.WriteNumberLine(run.rotation.quote_index);
    writer.WriteNumberLine(run.rotation.quote_count);
  });
  run.state_lock.reset();
}

void RecoverStateFile(Run& run) {
  ReplaceStateFile(run, [](TextWriter& writer) {
    writer.WriteLine("0");
    writer.WriteLine("1");
  });
  run.step = StepNumber::kReadStateFile;
}

}  // namespace zelkam
