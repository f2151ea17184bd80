// zelkam: writes the next quote of a collection into NAME.ASC and NAME.ANS.
#include <cstdio>
#include <span>

#include "cmdline/command_text.h"
#include "cmdline/requests.h"
#include "core/exit_status.h"
#include "linux/posix_platform.h"
#include "run/run.h"
#include "run/run_program.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  switch (zelkam::RequestOf(arguments)) {
    case zelkam::Request::kHelp:
      std::fwrite(zelkam::kUsageText.data(), 1, zelkam::kUsageText.size(), stdout);
      return zelkam::kExitCompleted;
    case zelkam::Request::kVersion:
      std::fwrite(zelkam::kVersionText.data(), 1, zelkam::kVersionText.size(), stdout);
      return zelkam::kExitCompleted;
    case zelkam::Request::kRun:
      break;
  }
  zelkam::PosixPlatform posix;
  zelkam::Run run(posix.platform());
  run.command_tail = zelkam::JoinArguments(arguments);
  return zelkam::RunProgram(run);
}
