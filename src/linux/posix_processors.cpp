#include "linux/posix_processors.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <vector>

#include "linux/posix_terminal.h"

namespace zelkam {
namespace {

// The process's affinity mask; nullopt when it cannot be told (more processors than a cpu_set_t
// holds, say): then no task is given a processor.
std::optional<cpu_set_t> AllowedProcessors() {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
  return allowed;
}

void* RunTask(void* task) {
  (*static_cast<const std::function<void()>*>(task))();
  return nullptr;
}

// The attributes every task's thread starts with; `ready` is false when even the signal mask
// could not be set, and then no thread is started.
class TaskThreadAttributes {
 public:
  TaskThreadAttributes() {
    if (::pthread_attr_init(&attributes_) != 0) return;
    initialised_ = true;
    const sigset_t blocked = TaskSignalMask();
    if (::pthread_attr_setsigmask_np(&attributes_, &blocked) != 0) return;
    ready_ = true;
    const std::optional<cpu_set_t> allowed = AllowedProcessors();
    if (!allowed) return;
    // Without the processor, the thread only starts later, where the scheduler puts it.
    if (const auto others = ProcessorsForTask(*allowed, ::sched_getcpu())) {
      ::pthread_attr_setaffinity_np(&attributes_, sizeof *others, &*others);
    }
  }
  ~TaskThreadAttributes() {
    if (initialised_) ::pthread_attr_destroy(&attributes_);
  }
  TaskThreadAttributes(const TaskThreadAttributes&) = delete;
  TaskThreadAttributes& operator=(const TaskThreadAttributes&) = delete;

  bool ready() const { return ready_; }
  const pthread_attr_t* get() const { return &attributes_; }

 private:
  pthread_attr_t attributes_;
  bool initialised_ = false;
  bool ready_ = false;
};

}  // namespace

int PosixProcessors::Available() {
  const std::optional<cpu_set_t> allowed = AllowedProcessors();
  const int count = allowed ? CPU_COUNT(&*allowed) : 1;
  return count > 1 ? count : 1;
}

void PosixProcessors::RunTogether(std::span<const std::function<void()>> tasks) {
  if (tasks.empty()) return;
  std::vector<pthread_t> threads;
  std::vector<const std::function<void()>*> left;  // tasks whose thread did not start
  if (tasks.size() > 1) {
    const TaskThreadAttributes attributes;
    threads.reserve(tasks.size() - 1);
    for (const std::function<void()>& task : tasks.subspan(1)) {
      pthread_t thread;
      // RunTask only reads the task through the pointer.
      void* argument = const_cast<std::function<void()>*>(&task);
      if (attributes.ready() &&
          ::pthread_create(&thread, attributes.get(), RunTask, argument) == 0) {
        threads.push_back(thread);
      } else {
        left.push_back(&task);
      }
    }
  }
  tasks.front()();
  for (const std::function<void()>* task : left) (*task)();
  for (const pthread_t thread : threads) ::pthread_join(thread, nullptr);
}

std::optional<cpu_set_t> ProcessorsForTask(const cpu_set_t& allowed, int current) {
  cpu_set_t others = allowed;
  if (current >= 0 && current < CPU_SETSIZE) CPU_CLR(current, &others);
  if (CPU_COUNT(&others) == 0) return std::nullopt;
  return others;
}

sigset_t TaskSignalMask() {
  sigset_t blocked;
  ::sigfillset(&blocked);
  for (const int fault : kFaultSignals) ::sigdelset(&blocked, fault);
  return blocked;
}

}  // namespace zelkam
