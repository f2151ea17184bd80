// Runs the real zelkam binary in a directory and collects what it did.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zelkam::e2e {

struct Outcome {
  int status = -1;  // the exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
  std::chrono::duration<double> elapsed{};
  // The terminal's local modes (termios c_lflag) before the run and after it ended (with
  // `terminal`).
  unsigned long local_modes_before = 0;
  unsigned long local_modes_after = 0;
};

struct Options {
  // Give the run a pseudo-terminal as its controlling terminal (standard output stays a pipe
  // unless `stdout_on_terminal`), and press a key on it every 100 ms when `press_keys`.
  bool terminal = false;
  bool press_keys = false;
  bool stdout_on_terminal = false;
  // Standard error on the terminal too (with `terminal`), as in an interactive shell; what it
  // writes is then part of `screen` and not of Outcome::err.
  bool stderr_on_terminal = false;
  // Called every 20 ms while the run goes on, with its pid and the terminal's master side
  // (-1 without one); returning false stops calling it.
  std::function<bool(int pid, int master, std::chrono::duration<double> since_start)> watch;
  // What the program wrote to the terminal, in the pieces it arrived in, each with the time
  // since the start (with stdout_on_terminal). The terminal does not echo keys.
  std::vector<std::pair<double, std::string>>* screen = nullptr;
  // With `terminal` and `stdout_on_terminal`: run under a small job-control shell that starts the
  // program as a foreground job of its own process group. Each time the job stops, the shell
  // writes "stopped with local modes N" (the terminal's c_lflag then) to standard error, takes
  // the terminal back in the modes it had at the start (as a shell does), writes a shell's
  // "[1]+ Stopped" lines to it, waits `stopped_seconds` and continues the job in the foreground.
  bool job_control = false;
  double stopped_seconds = 1.5;
  // The terminal echoes what is typed on it, as a terminal does unless a program says otherwise
  // (with `terminal`; without it, pressed keys never show up).
  bool echo = false;
  // Run as the user and group nobody, with no supplementary groups (the caller must be root).
  bool run_as_nobody = false;
  // The terminal's size.
  int rows = 25;
  int columns = 80;
  // The environment beyond the test's own: TERM=xterm, LANG=C.UTF-8, no LC_ALL or LC_CTYPE,
  // and ALSA_CONFIG_PATH=/dev/null, an ALSA configuration without a single device, so that the
  // show's tones are timed silence whatever sound server or card the machine has; then these
  // (an empty value unsets the variable, and ALSA_CONFIG_PATH empty gives the machine's own
  // configuration back, for a test that starts a device of its own).
  std::vector<std::pair<std::string, std::string>> env;
};

Outcome RunZelkam(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  const Options& options = {});

// Starts the binary in `dir` with `args` and returns at once with its process id: standard
// streams on /dev/null, a session of its own. `prefix` goes before the binary (a tracer).
// With `run_as_nobody` it runs as the user and group nobody (the caller must be root).
int StartZelkam(const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& prefix = {}, bool run_as_nobody = false);
// Waits for the process and returns its exit status, or 128 + the signal that ended it.
int WaitFor(int pid);

// The temporary files of display-file replacements in `dir`: what killed runs left behind.
std::vector<std::string> TemporaryDisplayFiles(const std::filesystem::path& dir);

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Standard error with its "zelkam: " lines joined as they read before they were broken to fit a
// terminal: every line break followed by "zelkam: " becomes one blank.
std::string Unbroken(const std::string& err);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace zelkam::e2e
