// The processors on Linux: a task runs on a POSIX thread of its own, started on a processor
// other than the caller's, with the signals that the program's handlers take blocked.
#pragma once

#include <sched.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <span>

#include "platform/processors.h"

namespace zelkam {

class PosixProcessors final : public Processors {
 public:
  // The processors of the process's affinity mask (1 when it cannot be told).
  int Available() override;
  void RunTogether(std::span<const std::function<void()>> tasks) override;
};

// The processors a task's thread may start on: `allowed` without `current`, the one the caller
// runs on, or nullopt when that leaves none. A new thread left to the scheduler often starts on
// its parent's processor and waits there until the parent sleeps or moves on.
std::optional<cpu_set_t> ProcessorsForTask(const cpu_set_t& allowed, int current);

// The signals a task's thread blocks: all but kFaultSignals (posix_terminal.h), which come to the
// thread that caused them and whose handlers restore the terminal before the run ends. So every
// signal sent to the process goes to the calling thread.
sigset_t TaskSignalMask();

}  // namespace zelkam
