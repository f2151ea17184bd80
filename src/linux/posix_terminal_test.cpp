#include "linux/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <span>

namespace zelkam {
namespace {

constexpr int kPreviousHandlerStatus = 42;

void PreviousHandler(int) { ::_exit(kPreviousHandlerStatus); }

// A real fault in a child process that watches the keys of a pseudo-terminal: the handler
// restores the terminal and the fault then reaches the action installed before ours (a
// sanitizer's, or as here a test's own), once the faulting instruction runs again.
TEST(TerminalSignals, AFaultRestoresTheTerminalThenReachesThePreviousAction) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave_name = ::ptsname(master);
  termios before;
  ASSERT_EQ(::tcgetattr(master, &before), 0);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    ::signal(SIGSEGV, PreviousHandler);
    InstallTerminalSignalHandlers();
    if (slave < 0 || !EnterKeyWatch(slave)) ::_exit(1);
    // A page that may not be touched (not a null pointer, which a sanitizer would catch first).
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) ::_exit(3);
    *static_cast<volatile int*>(page) = 1;  // the fault
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kPreviousHandlerStatus);
  termios after;
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(master);
}

// Each handler runs with every handled signal blocked, so that none runs inside another: a
// SIGINT during SIGTSTP's or SIGCONT's handler, which takes the terminal back into the pause's
// mode, waits until that is done and then restores the terminal. The actions are queried in a
// child process, whose exit status names the first signal whose mask misses one (0: none).
TEST(TerminalSignals, EveryHandlerRunsWithTheHandledSignalsBlocked) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
    constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
    for (const int s : kHandled) ::signal(s, SIG_DFL);  // none ignored, so that each is installed
    InstallTerminalSignalHandlers();
    for (const int list : {0, 1}) {
      for (const int s :
           list == 0 ? std::span<const int>(kHandled) : std::span<const int>(kCrashes)) {
        struct sigaction action {};
        if (::sigaction(s, nullptr, &action) != 0 || action.sa_handler == SIG_DFL) ::_exit(s);
        for (const int blocked : kHandled) {
          if (sigismember(&action.sa_mask, blocked) != 1) ::_exit(s);
        }
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the action of signal " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace zelkam
