/*
 * Gives the end-to-end tests scratch directories, byte-exact file access and ways to run the real
 * binary. RunZelkam forks a child, wires its streams to pipes or a pseudo-terminal, then loops in
 * the parent, collecting output, pressing keys and reaping the child, and returns what it saw as
 * an Outcome. StartZelkam only launches a process; its caller collects the result later through
 * WaitFor. Both report a death by signal as 128 plus the signal number, as shells do.
 */
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zelkam::e2e {
namespace fs = std::filesystem;

// mkdtemp writes the name it chose over the X's in place, so path_ is set only after the call.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zelkam-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty has to check existence too. Binary mode keeps CR LF pairs as they are.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

// An empty ALSA configuration: it names no device, so the program's default device does not
// open and every tone is silence of its length, as on a machine without sound.
constexpr const char* kNoSoundDevice = "/dev/null";

// Does a single read per call. At the end of the stream, or on a real error, it closes fd and sets
// the caller's variable to -1, which is how RunZelkam's loop learns that a pipe is finished.
void Drain(int& fd, std::string* into) {
  if (fd < 0) return;
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    if (into != nullptr) into->append(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    ::close(fd);
    fd = -1;
  }
}

// The shell of Options::job_control. Returns only in the job, which then runs the program.
void RunAsJobOfAShell(double stopped_seconds) {
  termios shell_modes;
  ::tcgetattr(STDIN_FILENO, &shell_modes);
  ::signal(SIGTTOU, SIG_IGN);  // a shell may set the terminal while not in the foreground
  const pid_t job = ::fork();
  // Parent and child both call setpgid, so the job's group exists whichever of them runs first.
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    return;
  }
  ::setpgid(job, job);
  constexpr std::string_view kShellLines = "\r\n[1]+  Stopped    zelkam\r\n$ fg\r\nzelkam\r\n";
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(125);
    }
    // The shell ends with the job's own result, so RunZelkam sees it as if there were no shell
    // between: a job killed by SIGTERM (15) gives 143.
    if (!WIFSTOPPED(status)) {
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    // The modes the job left are reported before the shell puts its own back. Later the job's
    // group gets the foreground before SIGCONT; woken in the background, it could be stopped again
    // on touching the terminal.
    termios modes;
    ::tcgetattr(STDIN_FILENO, &modes);
    ::dprintf(STDERR_FILENO, "stopped with local modes %lu\n",
              static_cast<unsigned long>(modes.c_lflag));
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
    [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, kShellLines.data(), kShellLines.size());
    ::usleep(static_cast<useconds_t>(stopped_seconds * 1e6));
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

// As `setpriv --reuid=65534 --regid=65534 --clear-groups` makes it: user and group nobody, no
// supplementary groups. In the child, before exec.
bool BecomeNobody() {
  constexpr uid_t kNobody = 65534;
  // The user goes last: once root is given up, the process may no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace

Outcome RunZelkam(const fs::path& dir, const std::vector<std::string>& args,
                  const Options& options) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  int master = -1;
  unsigned long modes_before = 0;
  std::string slave_name;
  if (options.terminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      throw std::runtime_error("pty");
    }
    slave_name = ::ptsname(master);
    winsize size{static_cast<unsigned short>(options.rows),
                 static_cast<unsigned short>(options.columns), 0, 0};
    ::ioctl(master, TIOCSWINSZ, &size);
    termios t;
    if (::tcgetattr(master, &t) == 0) {  // pressed keys must not show up on the screen
      if (!options.echo) t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(master, TCSANOW, &t);
      // Read after the echo change, so a later difference from these modes comes from the run and
      // not from this setup.
      modes_before = t.c_lflag;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal, unless the pty below becomes it
    if (options.terminal) {
      const int slave = ::open(slave_name.c_str(), O_RDWR);
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, STDIN_FILENO);
      ::dup2(options.stdout_on_terminal ? slave : out_pipe[1], STDOUT_FILENO);
      // The slave may itself have landed on descriptor 0, 1 or 2; closing it then would take away
      // a standard stream.
      if (slave > STDERR_FILENO) ::close(slave);
    } else {
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, STDIN_FILENO);
      ::dup2(out_pipe[1], STDOUT_FILENO);
    }
    ::dup2(err_pipe[1], STDERR_FILENO);
    // Standard input is the slave by now. Error output then arrives in the screen chunks, and
    // Outcome::err stays empty.
    if (options.terminal && options.stderr_on_terminal) ::dup2(STDIN_FILENO, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(ZELKAM_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::setenv("ALSA_CONFIG_PATH", kNoSoundDevice, 1);
    for (const auto& [name, value] : options.env) {
      // An empty value removes the variable. These entries come after the defaults above, so a
      // test can override TERM or LANG.
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // Only the job returns from here, so only it becomes nobody; the waiting shell keeps its user.
    if (options.job_control) RunAsJobOfAShell(options.stopped_seconds);
    if (options.run_as_nobody && !BecomeNobody()) ::_exit(126);
    ::execv(ZELKAM_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  int out_fd = out_pipe[0];
  int err_fd = err_pipe[0];
  // Every descriptor is read after each poll, ready or not, so a blocking read would stall the
  // loop.
  for (const int fd : {out_fd, err_fd, master}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  }

  Outcome outcome;
  outcome.local_modes_before = modes_before;
  termios modes;
  std::vector<std::pair<double, std::string>> screen;
  bool watching = static_cast<bool>(options.watch);
  auto next_key = start;
  int wait_status = 0;
  bool exited = false;
  // Goes on after the exit until both pipes reach their end, so output still buffered in them is
  // not lost.
  while (!exited || out_fd >= 0 || err_fd >= 0) {
    // poll skips negative descriptors, so finished pipes and an absent terminal need no special
    // case. The 20 ms limit keeps keys, watch and waitpid going when nothing is printed.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {master, POLLIN, 0}};
    ::poll(fds, 3, 20);
    Drain(out_fd, &outcome.out);
    Drain(err_fd, &outcome.err);
    if (master >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(master, buf, sizeof buf)) > 0) {
        const std::chrono::duration<double> at = std::chrono::steady_clock::now() - start;
        screen.emplace_back(at.count(), std::string(buf, static_cast<std::size_t>(n)));
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (!exited) {
      if (options.press_keys && master >= 0 && now >= next_key) {
        [[maybe_unused]] ssize_t w = ::write(master, "k", 1);
        next_key = now + std::chrono::milliseconds(100);
      }
      // Called before waitpid, while pid is not yet reaped and cannot belong to another process.
      // With job_control, pid is the shell, not the program. Once watch returns false it is not
      // called again.
      if (watching) watching = options.watch(pid, master, now - start);
      if (::waitpid(pid, &wait_status, WNOHANG) == pid) {
        exited = true;
        outcome.elapsed = std::chrono::steady_clock::now() - start;
      }
    }
    if (now - start > std::chrono::seconds(60)) {
      ::kill(pid, SIGKILL);  // never hang the test suite
    }
  }
  if (master >= 0) {
    if (::tcgetattr(master, &modes) == 0) outcome.local_modes_after = modes.c_lflag;
    ::close(master);
  }
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (options.screen != nullptr) *options.screen = screen;
  return outcome;
}

int StartZelkam(const fs::path& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& prefix, bool run_as_nobody) {
  std::vector<std::string> words = prefix;
  words.emplace_back(ZELKAM_BINARY);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once words is complete, since growing it could move the strings.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (run_as_nobody && !BecomeNobody()) ::_exit(125);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) throw std::runtime_error("fork");
  return pid;
}

std::string Unbroken(const std::string& err) {
  constexpr std::string_view kBreak = "\nzelkam: ";
  std::string joined = err;
  // Each pass turns one break into a space: "a\nzelkam: b" becomes "a b". A "zelkam: " that opens
  // the text has no newline before it and stays.
  for (std::size_t at; (at = joined.find(kBreak)) != std::string::npos;) {
    joined.replace(at, kBreak.size(), " ");
  }
  return joined;
}

int WaitFor(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> TemporaryDisplayFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".zelkam-") && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

}  // namespace zelkam::e2e
