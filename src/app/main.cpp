// zelkam: writes the next quote of a collection into NAME.ASC and NAME.ANS.
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "check/collection_check.h"
#include "cmdline/command_text.h"
#include "cmdline/options.h"
#include "cmdline/requests.h"
#include "core/exit_status.h"
#include "linux/posix_files.h"
#include "linux/posix_io.h"
#include "linux/posix_platform.h"
#include "linux/posix_same_file.h"
#include "rotation/state_file.h"
#include "run/failure_lines.h"
#include "run/run.h"
#include "run/run_program.h"
#include "run/state_file_usage.h"

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// The --help or --version text; a text that did not reach its reader is a failure.
int WriteText(std::string_view text) {
  const int error = zelkam::WriteAll(kStdout, text);
  if (error == 0) return zelkam::kExitCompleted;
  zelkam::WriteAll(kStderr, std::string("zelkam: write error: ") + std::strerror(error) + "\n");
  return zelkam::kExitWriteError;
}

// zelkam --check QUOTEFILE: the quote file's name is read as a run reads it (letters a to z in
// upper case, then resolved in any letter case); the report names it as given. The state file
// is the one --state names, as a run would use it. Each line of the report is written as soon as
// it is found; a report that does not reach its reader is a failure, and nothing more is written
// of it.
int Check(const zelkam::OptionScan& scan) {
  const std::string_view given = zelkam::CheckedFileOf(scan);
  const std::string state_error =
      zelkam::CheckedStateFileUsageError(zelkam::StateNameOf(scan), given, zelkam::NamesSameFile);
  if (!state_error.empty()) {
    zelkam::WriteAll(kStderr, state_error);
    return zelkam::kExitUsage;
  }
  zelkam::PosixFiles files;
  zelkam::CheckSettings settings;
  settings.format = *zelkam::FormatOf(scan);
  settings.encoding = zelkam::EncodingOf(scan);
  settings.state_file = zelkam::StateFileNamesFor(zelkam::StateNameOf(scan));
  int write_error = 0;
  const zelkam::CheckOutcome outcome = zelkam::CheckCollection(
      files, given, zelkam::RawCommandText(given), settings, [&](std::string_view line) {
        if (write_error == 0) write_error = zelkam::WriteAll(kStdout, std::string(line) + "\n");
      });
  if (!outcome.error.empty()) zelkam::WriteAll(kStderr, zelkam::FitLinesToTerminal(outcome.error));
  if (write_error == 0) return outcome.status;
  zelkam::WriteAll(kStderr,
                   std::string("zelkam: write error: ") + std::strerror(write_error) + "\n");
  return zelkam::kExitWriteError;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  const zelkam::OptionScan scan = zelkam::ScanOptions(arguments);
  switch (zelkam::RequestOf(scan)) {
    case zelkam::Request::kUsageError:
      zelkam::WriteAll(kStderr, zelkam::UsageErrorOf(scan));
      return zelkam::kExitUsage;
    case zelkam::Request::kHelp:
      return WriteText(zelkam::kUsageText);
    case zelkam::Request::kVersion:
      return WriteText(zelkam::VersionText());
    case zelkam::Request::kCheck:
      return Check(scan);
    case zelkam::Request::kRun:
      break;
  }
  const std::string command_tail = zelkam::JoinArguments(scan.operands);
  const std::string state_error = zelkam::StateFileUsageError(
      zelkam::StateNameOf(scan), zelkam::TypedCommandText(command_tail), zelkam::NamesSameFile);
  if (!state_error.empty()) {
    zelkam::WriteAll(kStderr, state_error);
    return zelkam::kExitUsage;
  }
  zelkam::PosixPlatform posix;
  zelkam::Run run(posix.platform());
  run.command_tail = command_tail;
  run.encoding = zelkam::EncodingOf(scan);
  run.settings.format = *zelkam::FormatOf(scan);
  run.settings.state_name = zelkam::StateNameOf(scan);
  return zelkam::RunProgram(run);
}
