#include "linux/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

}  // namespace
}  // namespace zelkam
