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
    // Left to the scheduler, a new thread often starts on the caller's processor and waits there.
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

// The threads started for the tasks, joined when it goes: also when a task on the calling
// thread raised, so that no thread outlives the call that gave it its task.
class StartedThreads {
 public:
  explicit StartedThreads(std::size_t most) { threads_.reserve(most); }
  ~StartedThreads() {
    for (const pthread_t thread : threads_) ::pthread_join(thread, nullptr);
  }
  StartedThreads(const StartedThreads&) = delete;
  StartedThreads& operator=(const StartedThreads&) = delete;

  // Starts `task` on a thread of its own; false when the thread could not be started.
  bool Start(const pthread_attr_t* attributes, const std::function<void()>& task) {
    pthread_t thread;
    // RunTask only reads the task through the pointer.
    void* argument = const_cast<std::function<void()>*>(&task);
    if (::pthread_create(&thread, attributes, RunTask, argument) != 0) return false;
    threads_.push_back(thread);  // within the room reserved: never raises
    return true;
  }

 private:
  std::vector<pthread_t> threads_;
};

}  // namespace

int PosixProcessors::Available() {
  const std::optional<cpu_set_t> allowed = AllowedProcessors();
  const int count = allowed ? CPU_COUNT(&*allowed) : 1;
  return count > 1 ? count : 1;
}

void PosixProcessors::RunTogether(std::span<const std::function<void()>> tasks) {
  if (tasks.empty()) return;
  std::vector<const std::function<void()>*> left;  // tasks whose thread did not start
  left.reserve(tasks.size() - 1);
  StartedThreads started(tasks.size() - 1);
  if (tasks.size() > 1) {
    const TaskThreadAttributes attributes;
    for (const std::function<void()>& task : tasks.subspan(1)) {
      if (!attributes.ready() || !started.Start(attributes.get(), task)) left.push_back(&task);
    }
  }
  tasks.front()();
  for (const std::function<void()>* task : left) (*task)();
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
