// zelkam: writes the next quote of a collection into NAME.ASC and NAME.ANS.
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "cmdline/command_text.h"
#include "cmdline/options.h"
#include "cmdline/requests.h"
#include "core/exit_status.h"
#include "linux/posix_io.h"
#include "linux/posix_platform.h"
#include "run/run.h"
#include "run/run_program.h"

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
    case zelkam::Request::kRun:
      break;
  }
  zelkam::PosixPlatform posix;
  zelkam::Run run(posix.platform());
  run.command_tail = zelkam::JoinArguments(scan.operands);
  run.encoding = zelkam::EncodingOf(scan);
  return zelkam::RunProgram(run);
}
