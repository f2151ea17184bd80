#include "linux/posix_processors.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace zelkam {
namespace {

using namespace std::chrono_literals;

// The longest a test waits for the other tasks: far longer than starting a thread takes even on
// a loaded machine, so that tasks which do not run at once fail the test instead of hanging it.
constexpr auto kPatience = 60s;

pid_t ThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// A count that tasks wait on to reach a number; false when it was not reached in time.
class Meeting {
 public:
  void Arrive() {
    std::lock_guard lock(mutex_);
    ++arrived_;
    reached_.notify_all();
  }
  bool AwaitAll(int count) {
    std::unique_lock lock(mutex_);
    return reached_.wait_for(lock, kPatience, [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  int arrived_ = 0;
};

cpu_set_t SetOf(std::initializer_list<int> processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int p : processors) CPU_SET(p, &set);
  return set;
}

TEST(PosixProcessors, ATaskStartsOffTheCallersProcessor) {
  struct Case {
    cpu_set_t allowed;
    int current;
    std::optional<cpu_set_t> expected;
  };
  const Case cases[] = {
      {SetOf({0, 1, 5}), 1, SetOf({0, 5})},
      {SetOf({3}), 3, std::nullopt},  // nothing left: no mask
      {SetOf({0, 1}), 7, SetOf({0, 1})},
      {SetOf({0, 1}), -1, SetOf({0, 1})},  // the caller's processor unknown
  };
  for (const Case& c : cases) {
    const auto others = ProcessorsForTask(c.allowed, c.current);
    ASSERT_EQ(others.has_value(), c.expected.has_value()) << c.current;
    if (others) {
      EXPECT_TRUE(CPU_EQUAL(&*others, &*c.expected)) << c.current;
    }
  }
}

// Each task waits until every other one has arrived: they all return only when they ran at once.
TEST(PosixProcessors, TasksRunAtTheSameTimeAndTheFirstOnTheCaller) {
  constexpr int kTasks = 4;
  Meeting meeting;
  std::vector<pid_t> ran_on(kTasks, 0);
  std::vector<int> runs(kTasks, 0);
  // Not vector<bool>: its elements share words, which tasks at once would race on.
  std::vector<char> all_met(kTasks, false);
  std::vector<std::function<void()>> tasks;
  for (int t = 0; t < kTasks; ++t) {
    tasks.emplace_back([&, t] {
      ++runs[t];
      ran_on[t] = ThreadId();
      meeting.Arrive();
      all_met[t] = meeting.AwaitAll(kTasks);
    });
  }
  PosixProcessors processors;
  processors.RunTogether(tasks);
  for (int t = 0; t < kTasks; ++t) {
    EXPECT_EQ(runs[t], 1) << t;
    EXPECT_TRUE(all_met[t]) << "task " << t << " did not meet the others";
    if (t > 0) {
      EXPECT_NE(ran_on[t], ran_on[0]);
    }
  }
  EXPECT_EQ(ran_on[0], ThreadId());
}

// A task's thread starts on the allowed processors but the caller's, and blocks every signal
// but the faults.
TEST(PosixProcessors, ATasksThreadHasTheAffinityAndSignalMaskOfATask) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  PosixProcessors processors;
  EXPECT_EQ(processors.Available(), CPU_COUNT(&allowed));
  cpu_set_t task_set;
  sigset_t task_mask;
  const std::vector<std::function<void()>> tasks = {
      [] {},
      [&] {
        ::sched_getaffinity(0, sizeof task_set, &task_set);
        ::pthread_sigmask(SIG_BLOCK, nullptr, &task_mask);
      }};
  processors.RunTogether(tasks);
  cpu_set_t outside;
  CPU_XOR(&outside, &task_set, &allowed);
  CPU_AND(&outside, &outside, &task_set);
  EXPECT_EQ(CPU_COUNT(&outside), 0) << "only allowed processors";
  const int expected = CPU_COUNT(&allowed) > 1 ? CPU_COUNT(&allowed) - 1 : 1;
  EXPECT_EQ(CPU_COUNT(&task_set), expected);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGUSR1, SIGPIPE}) {
    EXPECT_EQ(::sigismember(&task_mask, s), 1) << "signal " << s;
  }
  for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    EXPECT_EQ(::sigismember(&task_mask, s), 0) << "signal " << s;
  }
}

std::atomic<pid_t> handled_on{0};
void NoteHandler(int) { handled_on = ThreadId(); }

// The caller holds SIGUSR1 back while a task sends it to the process: a task's thread that took
// signals would take it at once, in its kill(); as it is, it waits for the caller.
TEST(PosixProcessors, ASignalToTheProcessIsTakenByTheCaller) {
  struct sigaction action {};
  action.sa_handler = NoteHandler;
  struct sigaction previous;
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  Meeting blocked, sent;
  bool sent_in_time = false;
  pid_t sender = 0;
  const std::vector<std::function<void()>> tasks = {
      [&] {
        ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
        blocked.Arrive();
        sent_in_time = sent.AwaitAll(1);
        ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);  // the pending signal comes here
      },
      [&] {
        if (!blocked.AwaitAll(1)) return;
        sender = ThreadId();
        ::kill(::getpid(), SIGUSR1);
        sent.Arrive();
      }};
  PosixProcessors processors;
  processors.RunTogether(tasks);
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(sent_in_time);
  EXPECT_NE(sender, ThreadId());
  EXPECT_EQ(handled_on.load(), ThreadId());
}

}  // namespace
}  // namespace zelkam
