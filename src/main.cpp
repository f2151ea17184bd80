// zelkam: writes the next quote of a collection into NAME.ASC and NAME.ANS.
#include <span>

#include "cmdline/command_text.h"
#include "run/run.h"
#include "run/run_program.h"
#include "services/posix_platform.h"

int main(int argc, char** argv) {
  zelkam::PosixPlatform posix;
  zelkam::Run run(posix.platform());
  run.command_tail =
      zelkam::JoinArguments(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  return zelkam::RunProgram(run);
}
