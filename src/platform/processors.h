// Work that runs on several processors at once: the counting pass reads the parts of a large
// collection side by side. Tasks are handed over whole and all of them have returned before the
// call does, so nothing of a task outlives the call that ran it.
#pragma once

#include <functional>
#include <span>

namespace zelkam {

class Processors {
 public:
  Processors() = default;
  Processors(const Processors&) = delete;
  Processors& operator=(const Processors&) = delete;
  virtual ~Processors() = default;

  // How many tasks can run at the same time: the processors this process may run on, at least
  // 1 (1 when it may use no second one).
  virtual int Available() = 0;

  // Runs every task once and returns when all of them have returned: the first on the calling
  // thread, each other one on a thread of its own (a task whose thread cannot be started runs
  // on the calling thread, after the first). The tasks must not raise; they keep their failures
  // for the caller to take afterwards. Signals sent to the process are taken by the calling
  // thread, never by a task's. Never raises.
  virtual void RunTogether(std::span<const std::function<void()>> tasks) = 0;
};

}  // namespace zelkam
